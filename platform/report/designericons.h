#pragma once

#include "platform/report/reportmodel.h"

#include <QIcon>

// The icons of the designer's object tools, drawn here so that they look the
// same on every desktop: an arrow for selecting, and one per object kind.
namespace kt::report {

QIcon selectToolIcon();
QIcon objectToolIcon(ObjectKind kind);
QIcon addBandIcon();

} // namespace kt::report
