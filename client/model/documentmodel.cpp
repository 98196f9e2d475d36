/*
 * Implements the document that lives apart from any window: construction with a fallback view, the
 * shared opening sequence, look-ups over the metadata datasets, formula evaluation and the
 * GatePause guard. openNew, openExisting and openQuery each set the document number and hand the
 * type and kind to openEntry. openEntry runs the loading steps in a fixed order with the reaction
 * gate closed. makeFormula runs inside a GatePause, so writes the formula makes trigger no
 * reactions. m_evaluating records the running formula so that formulaFailed can log it.
 */
#include "client/model/documentmodel.h"
#include "client/model/componentrow.h"

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/model/documentkinds.h"
#include "client/model/fieldvalues.h"
#include "client/sessiondata/ktdm.h"

namespace kt::model {

using dataset::TClientDataSet;

// A single default-constructed view is shared by every model that is given none, so m_view never
// holds null and calls through it need no check.
DocumentView &silentView()
{
    static DocumentView view;
    return view;
}

// The evaluator gets this model as its host, so formula callbacks land in callWindowFunction and
// the other FormulaHost overrides.
DocumentModel::DocumentModel(DocumentView *view)
    : m_view(view ? view : &silentView())
    , m_formulas(std::make_unique<formula::FormulaEvaluator>(*this))
{
    resetState();
}

DocumentModel::~DocumentModel()
{
    // Data sources and their datasets go before the datasets they may still show.
    aDs_Table.clear();
}

void DocumentModel::setView(DocumentView *view)
{
    m_view = view ? view : &silentView();
}

// A null pointer or one already present is ignored. callWindowFunction asks extensions in the
// order they were added, so an earlier one wins.
void DocumentModel::addScriptExtension(ScriptExtension *extension)
{
    if (extension && std::find(m_extensions.begin(), m_extensions.end(), extension) == m_extensions.end())
        m_extensions.push_back(extension);
}

void DocumentModel::resetState()
{
    iDefault_print_company_number = 0;
    bDirty = bDirtyNew = bNext = bDelete = bDeleting = false;
    bFrmCache = false;
    aSave_DD_New.clear();
    iSave_DD_New_Count = 0;
    iParent_order_type_number = 0;
    iLink_parent_table_number = 0;
    sFirstFocusComName.clear();
}

void DocumentModel::setCaption(const QString &caption)
{
    m_caption = caption;
    m_view->showCaption(caption);
}

// Each log row carries the type and number as they stand at the call; before an existing document
// is opened the number is -1.
void DocumentModel::logError(const QString &text) const
{
    data::XSaveErrorMessage(iOrder_type_number, iOrder_number, text);
}

// ------------------------------------------------------------ opening

int DocumentModel::openEntry(int i_order_type_number, int docStat, bool initData)
{
    // The gate stays closed through every step, so loading and the first cursor moves run no
    // reactions; it is opened again whatever the outcome.
    clearGate();
    iOrder_type_number = i_order_type_number;
    iDocStat = docStat;
    int result = 1;
    // The checks short-circuit: the first step returning a negative value skips the rest. For
    // example, if frame2 fails, no controls are built, nothing is loaded and the result is -1.
    if (frame1_initData() < 0 || frame2_makeDataSet() < 0 || m_view->buildControls() < 0 || frame5_beforeLoadData() < 0
        || frame6_loadData(docStat) < 0) {
        result = -1;
    } else {
        // Only a new document gets frame9's initial table values; frame11 runs after every
        // successful load.
        if (initData)
            frame9_table_initData();
        frame11_component_old_editbutton();
    }
    openGate();
    return result;
}

int DocumentModel::openNew(int i_order_type_number)
{
    iOrder_number = -1;
    return openEntry(i_order_type_number, DocKind::New, true);
}

int DocumentModel::openExisting(int i_order_type_number, int i_number)
{
    iOrder_number = i_number;
    return openEntry(i_order_type_number, DocKind::Existing, false);
}

int DocumentModel::openQuery(int i_order_type_number)
{
    return openEntry(i_order_type_number, DocKind::Query, false);
}

// ------------------------------------------------------------ look-ups

int DocumentModel::tableNumberOf(const QString &name) const
{
    // Blank entries are skipped, so a blank name finds nothing; with duplicate names the lowest
    // number wins.
    for (int t = 0; t < sTable.size(); ++t)
        if (!sTable.at(t).isEmpty() && sTable.at(t) == name)
            return t;
    return -1;
}

int DocumentModel::findTableByName(const QString &name)
{
    const int t = tableNumberOf(name);
    if (t < 0)
        logError(QStringLiteral("findTableByName 找不到表") + name);
    return t;
}

int DocumentModel::findVarByName(const QString &name) const
{
    for (size_t i = 0; i < aForm_Var.size(); ++i)
        if (aForm_Var[i].name == name)
            return int(i);
    return -1;
}

QVariant DocumentModel::findVarValueByName(const QString &name) const
{
    const int i = findVarByName(name);
    return i < 0 ? QVariant() : aForm_Var[size_t(i)].value;
}

bool DocumentModel::findBackFill(const QString &table_field) const
{
    if (!sessiondata::KTDM)
        return false;
    for (const QString &f : sessiondata::KTDM->aBackFillField)
        if (f.compare(table_field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool DocumentModel::locateComponent(int component_number)
{
    return locateComponentRow(cds_clone_component, component_number);
}

QString DocumentModel::textOfComponent(const char *field) const
{
    return textField(cds_clone_component, field);
}

int DocumentModel::intOfComponent(const char *field) const
{
    return intField(cds_clone_component, field);
}

// Table numbers start at 1. With iTable_count 3, only 1 and 2 can give a dataset, and only while
// that dataset is active.
TClientDataSet *DocumentModel::tableAt(int t) const
{
    if (t <= 0 || t >= iTable_count || size_t(t) >= aCds_Table.size())
        return nullptr;
    TClientDataSet *ds = aCds_Table[size_t(t)];
    return ds && ds->active() ? ds : nullptr;
}

int DocumentModel::tableSaveMode(int t) const
{
    // A cloned cursor is searched so that cds_table's own current row does not move; a number with
    // no row gives 0.
    TClientDataSet tables;
    tables.cloneCursor(const_cast<TClientDataSet &>(cds_table), true);
    return tables.locate(QStringLiteral("table_number"), t) ? intField(tables, "table_save_mode_number") : 0;
}

QString DocumentModel::tableName(int t) const
{
    TClientDataSet tables;
    tables.cloneCursor(const_cast<TClientDataSet &>(cds_table), true);
    return tables.locate(QStringLiteral("table_number"), t) ? textField(tables, "table_name").trimmed() : QString();
}

QString DocumentModel::orderTypeText(const char *field) const
{
    return textField(cds_order_type, field);
}

int DocumentModel::orderTypeInt(const char *field) const
{
    return intField(cds_order_type, field);
}

int DocumentModel::right(const char *field) const
{
    return cds_order_pv.active() && !cds_order_pv.isEmpty() ? intField(cds_order_pv, field) : 0;
}

// ------------------------------------------------------------ formulas

QVariant DocumentModel::makeFormula(const QString &s_formula, bool b_variable_compile, int i_component_number)
{
    // Value changes made by the formula itself must not trigger reactions.
    GatePause pause(*this);
    // Saving the outer record and restoring it afterwards lets a formula that calls another
    // formula log later failures against its own text.
    const Evaluating outer = m_evaluating;
    m_evaluating = {s_formula, i_component_number};
    QVariant result;
    int slot = -1;
    // The component's compiled slot is used only when it is asked for, the component exists and
    // its f_formula_compile is at least 1; otherwise the shared engine evaluates.
    if (b_variable_compile && i_component_number > 0 && locateComponent(i_component_number)
        && intOfComponent("f_formula_compile") >= 1)
        slot = intOfComponent("script_array_index");
    if (slot >= 0) {
        result = m_formulas->evaluateCompiled(slot, s_formula);
        // The component is located again because the run may have moved the clone's cursor.
        // f_compiled is written once and merged, so the clone keeps no pending change.
        if (m_formulas->isCompiled(slot) && locateComponent(i_component_number) && intOfComponent("f_compiled") != 1) {
            cds_clone_component.edit();
            cds_clone_component.fieldByName(QStringLiteral("f_compiled"))->setValue(1);
            cds_clone_component.post();
            cds_clone_component.mergeChangeLog();
        }
    } else {
        result = m_formulas->evaluateShared(s_formula);
    }
    m_evaluating = outer;
    return result;
}

int DocumentModel::showMessage(const QString &text, const QString &caption, int flags)
{
    // A blank or whitespace-only caption falls back to the document's caption.
    return foundation::ShowMsg(text, caption.trimmed().isEmpty() ? m_caption : caption, flags);
}

QDateTime DocumentModel::serverTime()
{
    return data::GetTime(0);
}

void DocumentModel::formulaFailed(const QString &prefix, const QString &errorText)
{
    logError(prefix + errorText + QStringLiteral("  ") + QString::number(m_evaluating.component) + QStringLiteral("  ")
             + m_evaluating.formula);
}

// ------------------------------------------------------------ the reaction gate

DocumentModel::GatePause::GatePause(DocumentModel &document)
    : m_document(document)
    , m_scroll(document.bOrderStartScroll)
    , m_edit(document.bOrderEditValueChanged)
{
    // The flags are captured before clearing, so the destructor restores them exactly and nested
    // pauses unwind in reverse order.
    document.clearGate();
}

DocumentModel::GatePause::~GatePause()
{
    m_document.bOrderStartScroll = m_scroll;
    m_document.bOrderEditValueChanged = m_edit;
}

} // namespace kt::model
