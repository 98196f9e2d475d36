#pragma once

// Stock balances recounted from the document lines: every key's balance is
// what its live lines received minus what they issued. Used by the data
// maintenance after a failure left the running balances wrong.

namespace kt::saving {

struct StockRecount {
    int wrongKeys = 0;  // keys whose recorded balance differed (or that had none)
    int result = 1;     // 1 done, -1 a query or the save failed
};

// Compares the balances to the lines (to 8 decimals) and, when any differs,
// writes the recounted balance of every key in one save.
StockRecount recountStockBalances();

} // namespace kt::saving
