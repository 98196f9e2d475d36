/*
 * Copies a template object field by field into an item drawn as designed, and gives a page's
 * printed size with the sides swapped for landscape.
 */
#include "platform/report/preparedreport.h"

namespace kt::report {

PreparedItem preparedItemOf(const ReportObject &object)
{
    PreparedItem item;
    item.kind = object.kind;
    item.rect = object.rect;
    item.text = object.text;
    item.font = object.font;
    item.hAlign = object.hAlign;
    item.vAlign = object.vAlign;
    item.wordWrap = object.wordWrap;
    item.frame = object.frame;
    item.lineWidth = object.lineWidth;
    item.color = object.color;
    item.fill = object.fill;
    item.picture = object.picture;
    item.barcode = object.barcode;
    item.objectName = object.name;
    return item;
}

QSizeF PreparedReport::pageSize() const
{
    // For example, 210 × 297 mm in landscape gives 297 × 210.
    return page.landscape ? QSizeF(page.height, page.width) : QSizeF(page.width, page.height);
}

} // namespace kt::report
