#pragma once

#include "client/foundation/messages.h"

namespace kt::shell {

// The desktop program's message boxes: modal QMessageBox windows with the
// Windows button sets the metadata asks for, and the SQL inspection window.
class QtMessagePresenter : public foundation::MessagePresenter {
public:
    int showMessage(const QString &text, const QString &caption, int flags) override;
    void inspectSql(const QString &sql) override;
};

// Plays the notification sound (Media/notify.wav under the work folder, or
// the desktop's message sound) without waiting; nothing when there is none.
void PlayNotifySound();

} // namespace kt::shell
