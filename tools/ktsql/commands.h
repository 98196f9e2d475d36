#pragma once

#include <QStringList>

namespace kt::tools {

// Runs one ktsql command line (without the program name); returns the exit status.
int runKtsql(const QStringList &arguments);

} // namespace kt::tools
