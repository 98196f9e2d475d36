#pragma once

// Opening document windows: the four window kinds of the menu and the
// scripts, message windows, and the form cache that hands closed windows out
// again.

#include <QString>
#include <memory>

class QWidget;

namespace kt::document {

class TKTOrder;

// A cached window of that type reset for reuse, or a new one (caption "新页面").
TKTOrder *LoadOrCreateFrm(int i_order_type);

// Dispatches on the window kind: "kt_order", "kt_query", "kt_modal_query",
// "kt_modal_append", and "kt_dbsync" for the synchronisation tool (the menu
// gives it to the administrator); other names and types <= 0 open nothing.
void OpenWindow(const QString &function_name, int order_type_number, QWidget *owner);
void OpenAppendWindow(int order_type_number);
void OpenQueryWindow(int order_type_number);
TKTOrder *OpenModalQueryWindow(int order_type_number, QWidget *owner);
void OpenModalAppendWindow(int order_type_number);
void OpenSyncTool(QWidget *owner);
void OpenMessageWindow(int order_type_number, int talking_employee_number, bool activate);

// The filter window of a query type, shown modally when the type has one.
// None: the type has no filter; FailedToStart: its filter window did not
// start; Cancelled: the user left it without confirming; Confirmed: `filter`
// holds the confirmed window.
enum class FilterOutcome { None, FailedToStart, Cancelled, Confirmed };
FilterOutcome askQueryFilter(int order_type_number, TKTOrder *parent, std::unique_ptr<TKTOrder> &filter);
// Builds and loads a query window of a type, with the confirmed filter
// window's tables after its own (filter may be nullptr). False when a step failed.
bool buildQueryWindow(TKTOrder &target, int order_type_number, TKTOrder *filter);
// Sets the tab caption of a window embedded as a tab, and activates it.
void showTabCaption(TKTOrder &w, bool activate);

// Makes these the openers the shell calls (the menu page, the message link).
void installWindowOpeners();

} // namespace kt::document
