/*
 * Fills the shared Session with machine facts and display settings and turns them into Qt fonts
 * and colours. computeMachineInfo sets the name, address, version code, font and form colour;
 * applyAppearance puts the font on a window; formBackground decodes the stored colour.
 * installFontSubstitutes maps Windows font names onto CJK fonts found here.
 */
#include "client/shell/appearance.h"
#include "client/foundation/session.h"

#include <QFont>
#include <QHostAddress>
#include <QHostInfo>
#include <QWidget>

namespace kt::shell {

using foundation::Session;

// Tests the cases top to bottom and returns at the first match: 6.1 gives 7, 5.2 gives 5, and
// anything unmatched, such as 10.0, gives 8.
int osVersionCode(bool win32s, bool nineX, int major, int minor)
{
    if (win32s)
        return 0;
    if (nineX)
        return major == 4 && minor == 0 ? 3 : 4;
    if (major == 3 && minor == 51)
        return 3;
    if (major == 4 && minor == 0)
        return 4;
    if (major == 5 && minor <= 2)
        return 5;
    if (major == 6 && minor == 0)
        return 6;
    if (major == 6 && minor == 1)
        return 7;
    return 8;
}

void computeMachineInfo()
{
    Session.computer_name = QHostInfo::localHostName().left(15);
    // Cleared first so it stays empty when no IPv4 address is found; otherwise it holds the first
    // one followed by a space.
    Session.local_ip.clear();
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            Session.local_ip = a.toString() + QLatin1Char(' ');
            break;
        }
    }
    // Not Windows: the code of a modern system, which brings the modern font.
    Session.os_version = osVersionCode(false, false, 10, 0);
    // With version code 8 this takes the second branch; only codes below 6 get Tahoma.
    Session.font_name = Session.os_version < 6 ? QStringLiteral("Tahoma") : QStringLiteral("微软雅黑");
    Session.font_size_small = 9;
    Session.font_size_medium = 11;
    Session.font_size_large = 12;
    Session.form_color = 0xC6B294;
}

void installFontSubstitutes()
{
    const QStringList cjk = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                             QStringLiteral("Droid Sans Fallback")};
    for (const char *windowsFont : {"微软雅黑", "Microsoft YaHei", "宋体", "SimSun", "Tahoma"})
        QFont::insertSubstitutions(QString::fromUtf8(windowsFont), cjk);
}

void applyAppearance(QWidget *window)
{
    QFont font = window->font();
    // Each setting applies only when set: a size of 0 or less, or a blank name, keeps the window's
    // own value.
    if (Session.font_size > 0)
        font.setPointSize(Session.font_size);
    if (!Session.font_name.trimmed().isEmpty())
        font.setFamily(Session.font_name);
    window->setFont(font);
}

QColor colorOfWindowsValue(quint32 bgr)
{
    // The low byte is red: 0x112233 gives red 0x33, green 0x22 and blue 0x11.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QColor formBackground()
{
    return colorOfWindowsValue(foundation::Session.form_color);
}

} // namespace kt::shell
