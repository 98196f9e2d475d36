#pragma once

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The stored form of a template: indented JSON text with sorted keys, so
// that two versions of a template compare line by line. The first key names
// the format and its version; a template written by a newer program is
// refused with a message instead of being half read.
namespace kt::report {

QByteArray writeTemplate(const ReportTemplate &report);

// The template, or nullopt with a Chinese message in *error: not a template,
// a version newer than kTemplateVersion, a malformed band or object.
std::optional<ReportTemplate> readTemplate(const QByteArray &data, QString *error);

} // namespace kt::report
