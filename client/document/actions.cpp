// The window links and built-in procedures of components: appending and
// deleting rows, saving, closing, opening linked documents … They arrive with
// the document actions; until then a component runs only its formulas.

#include "client/document/ktorder.h"

namespace kt::document {

int TKTOrder::runActionProcedure(int)
{
    return 0;
}

} // namespace kt::document
