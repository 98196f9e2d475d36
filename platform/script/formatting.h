#pragma once

#include <QString>
#include <span>

// Format, the one text routine of the engine that works on script values.
// Numbers and dates are converted by the value codec of the datasets
// (platform/dataset/valuecodec.h), so scripts read a value exactly as a
// dataset or a widget shows it.
namespace kt::script {

class Variant;

// Format with %d %u %s %f %n %m %e %g %x %p and width, precision and "-".
// Throws RuntimeError on a specifier that does not fit its argument.
QString formatText(const QString &pattern, std::span<const Variant> args);

} // namespace kt::script
