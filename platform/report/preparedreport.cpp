#include "platform/report/preparedreport.h"

namespace kt::report {

QSizeF PreparedReport::pageSize() const
{
    return page.landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
}

} // namespace kt::report
