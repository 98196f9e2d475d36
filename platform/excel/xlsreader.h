#pragma once

#include "platform/excel/workbook.h"

namespace kt::excel {

// Reads every sheet of an Excel 97–2003 workbook through FreeXL; throws
// ExcelError when the file is damaged or protected by a password.
std::vector<Sheet> readXls(const QString &path);

} // namespace kt::excel
