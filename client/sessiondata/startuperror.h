#pragma once

#include <QString>
#include <stdexcept>

namespace kt::sessiondata {

// A failure while the main window loads the company, the permissions or the
// metadata; start-up ends with its message ("无法读取环境变量").
class StartupError : public std::runtime_error {
public:
    StartupError() : std::runtime_error("无法读取环境变量") {}
    static QString text() { return QStringLiteral("无法读取环境变量"); }
};

} // namespace kt::sessiondata
