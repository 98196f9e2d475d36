#pragma once

#include "platform/widgets/exporttable.h"

namespace kt::widgets {

// One writer per file format; each writes the whole file or nothing and
// says why in *error.
bool writeText(const ExportTable &table, const QString &path, QString *error);  // tab-separated, UTF-8
bool writeXml(const ExportTable &table, const QString &path, QString *error);
bool writeHtml(const ExportTable &table, const QString &path, QString *error);
bool writeXlsx(const ExportTable &table, const QString &path, QString *error);  // Excel 2007 workbook

} // namespace kt::widgets
