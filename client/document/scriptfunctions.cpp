// The functions of the formula library that need the window: the controls
// by name (XGetProp, XSetProp, XSetGridFilter), the file functions
// (XDownloadFile, XCompressJpg) and the named operations of XFunction that
// act on windows, controls, printing and messages. The document model
// answers every function on data and asks the window for these.

#include "client/document/chatmessages.h"
#include "client/document/databaseupdate.h"
#include "client/document/ktorder.h"
#include "client/document/openers.h"
#include "client/document/scriptfiles.h"
#include "client/document/scriptwidgets.h"
#include "platform/script/scripterror.h"

#include <QHash>
#include <QScopedValueRollback>

namespace kt::document {

namespace {

// The arguments of a function, missing ones empty.
class ScriptArgs {
public:
    // The span only views the caller's arguments, so they must outlive this object; every use here
    // builds it for a single call.
    explicit ScriptArgs(std::span<const QVariant> args) : m_args(args) {}
    // An index past the end gives an invalid QVariant, so text() reads as an empty string and
    // number() as 0. For example, XGETPROP called with two arguments reads its third as 0.
    QVariant at(size_t i) const { return i < m_args.size() ? m_args[i] : QVariant(); }
    QString text(size_t i) const { return at(i).toString(); }
    int number(size_t i) const { return at(i).toInt(); }

private:
    std::span<const QVariant> m_args;
};

} // namespace

// The name is compared against upper-case literals, so the caller passes it already upper-cased.
// Returning false means the name is not a window function, or XFUNCTION named an unknown
// operation.
bool TKTOrder::answerViewFunction(const QString &upperName, std::span<const QVariant> args, QVariant &result)
{
    const ScriptArgs a(args);
    // The result is cleared first, so the functions that only act answer an empty value and an
    // unanswered call leaves no stale result.
    result = QVariant();
    if (upperName == QLatin1String("XGETPROP")) {
        result = controlPropertyByName(a.text(0), a.text(1), a.number(2));
        return true;
    }
    if (upperName == QLatin1String("XSETPROP")) {
        setControlPropertyByName(a.text(0), a.text(1), a.at(2));
        return true;
    }
    if (upperName == QLatin1String("XSETGRIDFILTER")) {
        setGridFilter(a.text(0), a.text(1), a.at(2), a.text(3));
        return true;
    }
    if (upperName == QLatin1String("XDOWNLOADFILE")) {
        result = scriptDownloadFile(*this, a.text(0), a.text(1), a.text(2), a.number(3), a.number(4));
        return true;
    }
    if (upperName == QLatin1String("XCOMPRESSJPG")) {
        result = scriptCompressJpg(*this, a.text(0), a.text(1), a.number(2), a.number(3), a.number(4));
        return true;
    }
    if (upperName == QLatin1String("XFUNCTION")) {
        bool answered = false;
        // The subspan drops the operation's name. min(1, size) keeps an XFUNCTION with no
        // arguments from going out of range: its name reads as empty and its values are empty.
        result = Script_Function(a.text(0), args.subspan(std::min<size_t>(1, args.size())), answered);
        // Passes on whether the operation name was known, so an unknown one counts as unanswered.
        return answered;
    }
    return false;
}

// Dispatches by exact, case-sensitive name through a table built once on the first call; "Close"
// does not match "close". Every entry is a captureless lambda, so it converts to the plain
// function pointer Operation.
QVariant TKTOrder::Script_Function(const QString &name, std::span<const QVariant> values, bool &answered)
{
    using Operation = QVariant (*)(TKTOrder &, const ScriptArgs &);
    static const QHash<QString, Operation> operations = {
        {QStringLiteral("scroll_load_detail"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             // Acts only when a detail form is attached, the table exists and has rows, and the
             // field exists. It passes the field's integer from the table's current row.
             if (w.fScroll_Load_Detail_Form)
                 if (dataset::TClientDataSet *ds = w.m_model.scriptTable(v.text(0), 0); ds && !ds->isEmpty())
                     if (const dataset::TField *f = ds->findField(v.text(1)))
                         w.fScroll_Load_Detail_Form->variable_action_Scroll_Load_Detail(f->asInteger());
             return {};
         }},
        {QStringLiteral("variable_action"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             w.variable_action(v.number(0));
             return {};
         }},
        {QStringLiteral("close"), [](TKTOrder &w, const ScriptArgs &) -> QVariant {
             w.close();
             return {};
         }},
        {QStringLiteral("editvaluechanged"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             // Handled as a user's edit, although the formula asking for it keeps the gate shut.
             QScopedValueRollback gate(w.m_model.bOrderEditValueChanged, true);
             // The rollback on the line above restores the flag's former value when this lambda
             // returns, so the raised gate lasts only for this call.
             w.ComEvents_RowEditValueChanged(v.number(0));
             return {};
         }},
        {QStringLiteral("mdi_modify"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             w.openChildDocument(v.number(0), v.number(1));
             return {};
         }},
        {QStringLiteral("print"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             // Gives the formula whatever printing returns, unlike most operations here, which
             // answer an empty value.
             return w.printByTemplateName(v.text(0), v.text(1));
         }},
        {QStringLiteral("sendmessage"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             return sendScriptMessage(w, v.text(0), v.text(1), v.text(2), v.text(3));
         }},
        {QStringLiteral("update_database"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             return updateDatabase(w, v.text(0));
         }},
        {QStringLiteral("set_multiselect_value"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             writeSelectedRows(w, v.text(0), v.text(1), v.at(2));
             return {};
         }},
        {QStringLiteral("set_barseries_data"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             fillChartSeries(w, v.text(0), v.text(1), v.number(2), v.text(3), v.text(4));
             return {};
         }},
        {QStringLiteral("set_flow_data"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             fillFlowChart(w, v.text(0), v.text(1), v.text(2));
             return {};
         }},
        {QStringLiteral("create_grid_column"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             addGridColumn(w, v.text(0), v.number(1), v.number(2), v.text(3));
             return {};
         }},
        {QStringLiteral("sheet_to_dataset"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             saveSheetToField(w, v.text(0), v.text(1), v.text(2));
             return {};
         }},
        {QStringLiteral("dataset_to_sheet"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             loadSheetFromField(w, v.text(0), v.text(1), v.text(2));
             return {};
         }},
        {QStringLiteral("load_sheet_template"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             loadSheetTemplate(w, v.text(0), v.text(1));
             return {};
         }},
        {QStringLiteral("set_index_by_grid"), [](TKTOrder &w, const ScriptArgs &v) -> QVariant {
             indexTableLikeGrid(w, v.text(0), v.text(1));
             return {};
         }},
    };
    // QHash::value gives a null pointer for an unknown name, which both sets answered to false and
    // skips the call.
    const Operation operation = operations.value(name);
    answered = operation != nullptr;
    return operation ? operation(*this, ScriptArgs(values)) : QVariant();
}

// A document opened by a script in a tab of its own, this window its parent
// and the component the script runs for its parent component.
void TKTOrder::openChildDocument(int type, int number)
{
    openDocumentTab(type, number, m_model.intOfComponent("component_number"), 0, false, {}, false);
}

} // namespace kt::document
