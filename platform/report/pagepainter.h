#pragma once

#include "platform/report/preparedreport.h"

class QPainter;

// Drawing the items of a laid-out page. The painter works in the layout's
// dots (1/720 inch), so that texts break into the lines they were measured in.
namespace kt::report {

void paintItem(QPainter &painter, const PreparedItem &item);

} // namespace kt::report
