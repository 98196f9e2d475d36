#pragma once

#include "platform/excel/workbook.h"

namespace kt::excel {

// Reads every sheet of an Excel 2007+ workbook (a zip of XML parts); throws
// ExcelError when a part is missing or damaged.
std::vector<Sheet> readXlsx(const QString &path);

} // namespace kt::excel
