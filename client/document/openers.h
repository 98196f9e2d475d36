#pragma once

// Opening document windows: the four window kinds of the menu and the
// scripts, message windows, and the form cache that hands closed windows out
// again.

#include <QString>

class QWidget;

namespace kt::document {

class TKTOrder;

// A cached window of that type reset for reuse, or a new one (caption "新页面").
TKTOrder *LoadOrCreateFrm(int i_order_type);

// Dispatches on the window kind: "kt_order", "kt_query", "kt_modal_query",
// "kt_modal_append"; other names and types <= 0 open nothing.
void OpenWindow(const QString &function_name, int order_type_number, QWidget *owner);
void OpenAppendWindow(int order_type_number);
void OpenQueryWindow(int order_type_number);
TKTOrder *OpenModalQueryWindow(int order_type_number, QWidget *owner);
void OpenModalAppendWindow(int order_type_number);
void OpenMessageWindow(int order_type_number, int talking_employee_number, bool activate);

// Makes these the openers the shell calls (the menu page, the message link).
void installWindowOpeners();

} // namespace kt::document
