#pragma once

#include <QColor>

class QWidget;

namespace kt::shell {

// Computer name, first IPv4 address, the operating-system code and from it
// the fonts and colours of the Session (run when a sign-in dialog is created).
void computeMachineInfo();

// Makes the Windows font names the metadata uses render with the CJK fonts of
// this machine.
void installFontSubstitutes();

// The rule every window of the client follows: the session's font size and
// face when set.
void applyAppearance(QWidget *window);

// A colour stored the Windows way (red in the low byte), as the session's
// form colour and the metadata keep them.
QColor colorOfWindowsValue(quint32 bgr);
// The background of the session's windows (Session.form_color).
QColor formBackground();

// Windows version code from the platform and the major.minor version.
int osVersionCode(bool win32s, bool nineX, int major, int minor);

} // namespace kt::shell
