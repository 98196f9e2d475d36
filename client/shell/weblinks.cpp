/*
 * Accepts an address only as an http or https URL with a host, and opens only such addresses in
 * the desktop browser.
 */
#include "client/shell/weblinks.h"

#include <QDesktopServices>

namespace kt::shell {

QUrl webAddressUrl(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return {};
    return url;
}

bool openWebAddress(const QString &address)
{
    const QUrl url = webAddressUrl(address);
    // The validity check keeps a rejected address, returned as an empty QUrl, from ever reaching
    // openUrl.
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace kt::shell
