#pragma once

#include <QUrl>

namespace kt::shell {

// The address of a menu web link as a web URL: "www.example.com" gains
// "http://"; anything that is not an http or https address with a host (a file,
// a program path, a script URL) gives an invalid QUrl, because the addresses
// come from the database and are opened without asking.
QUrl webAddressUrl(const QString &address);

// Opens a web address in the desktop's browser; false (and nothing opened)
// when it is not a web address.
bool openWebAddress(const QString &address);

} // namespace kt::shell
