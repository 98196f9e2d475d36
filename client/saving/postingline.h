#pragma once

// What the stock and FIFO steps read of one document line: the receiving and
// issuing warehouse, the material, its three stock dimensions and the
// quantity in the stock unit. A side that is missing (a new or a removed
// line) reads as all zeros.

#include "client/model/fieldvalues.h"

#include <QHash>
#include <QString>
#include <vector>

namespace kt::saving {

struct PostingLine {
    int in_party_number = 0;
    int out_party_number = 0;
    int material_number = 0;
    int stock_mapping_number1 = 0;
    int stock_mapping_number2 = 0;
    int stock_mapping_number3 = 0;
    double quantity = 0;
    int item_number = 0;

    static PostingLine of(const dataset::TClientDataSet &row);
    bool sameMovement(const PostingLine &other) const;
};

// A stock balance's key: a warehouse, a material and its three dimensions.
struct StockKey {
    int warehouse_number = 0;
    int material_number = 0;
    int stock_mapping_number1 = 0;
    int stock_mapping_number2 = 0;
    int stock_mapping_number3 = 0;

    static StockKey of(const dataset::TClientDataSet &row);
    static StockKey inSide(const PostingLine &line);
    static StockKey outSide(const PostingLine &line);
    QVariantList values() const;
    friend bool operator==(const StockKey &, const StockKey &) = default;
};

// The keys as one condition: per warehouse and dimensions " (warehouse_number=w
// and stock_mapping_number1=a and … and material_number in (m, n, …))", joined by
// " or ", with another first column name where wanted.
QString keyCondition(const std::vector<StockKey> &keys, const QString &warehouseColumn = QStringLiteral("warehouse_number"));

inline size_t qHash(const StockKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.warehouse_number, k.material_number, k.stock_mapping_number1, k.stock_mapping_number2,
                      k.stock_mapping_number3);
}

// The locate list of every stock set.
inline const QString kStockKeyFields =
    QStringLiteral("warehouse_number;material_number;stock_mapping_number1;stock_mapping_number2;stock_mapping_number3");

// Quantities kept to 6 decimals, ties to even.
double roundQuantity(double value);

} // namespace kt::saving
