#pragma once

// How the shell opens document windows. The document window lives in the
// library above the shell, so the shell calls it through these entries; the
// program installs them at start (kt::document::installWindowOpeners) and
// tests may install their own.

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

namespace kt::shell {

// A reminder or warning window prepared by its document type's scripts.
struct PreparedWindow {
    QWidget *window = nullptr;  // nullptr when it could not be prepared
    bool remind = false, remindToday = false;
    int warningCount = 0;
    bool warningToday = false;
};

struct WindowOpeners {
    // A window of kind "kt_order", "kt_query", "kt_modal_query" or "kt_modal_append".
    std::function<void(const QString &functionName, int orderType, QWidget *owner)> openWindow;
    // A message window for the conversation with one employee.
    std::function<void(int orderType, int talkingEmployee, bool activate)> openMessageWindow;
    // An existing document shown floating inside owner at a position (file announcements).
    std::function<void(int orderType, int number, QWidget *owner, QPoint at)> openFloatingDocument;
    // A query window prepared invisibly inside owner; the caller shows it or deletes it.
    std::function<PreparedWindow(int orderType, QWidget *owner)> prepareQuery;
};

// The openers of the process (empty entries do nothing).
WindowOpeners &windowOpeners();

} // namespace kt::shell
