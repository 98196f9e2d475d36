#pragma once

#include "client/shell/templatemdiform.h"

class QLabel;

namespace kt::shell {

// The start page of the client in the first tab ("系统主菜单"): the company
// name and edition, the signed-in user, a clock and the message link. The
// picture menu of the company fills it once the menu is loaded.
class TMain_List : public TTemplateMDIForm {
    Q_OBJECT
public:
    explicit TMain_List(TMainFrmOne *mainWindow);

    void initData();
    void setMessageStatus(const QString &text);

    QLabel *lb_company = nullptr;
    QLabel *lb_user = nullptr;
    QLabel *lb_message = nullptr;
    QLabel *lb_clock = nullptr;

protected:
    bool FormCloseQuery() override;
};

} // namespace kt::shell
