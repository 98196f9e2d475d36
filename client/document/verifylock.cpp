// The verify lock: a verified document of a type the role may not change
// after verification is shown read-only. Each family of components has its
// own kind of editability (cell selection of grids, editing of rows and
// columns, the cursor of search rows, enabled buttons, read-only editors);
// the first time, every component's editability is remembered, and
// unlocking gives it back. Components marked f_enabled_when_verified stay
// as they were, except in the families the lock always covers.
//
// Then the toolbar buttons that depend on the document's state and the
// role's rights.

#include "client/model/componentrow.h"
#include "client/document/ktorder.h"
#include "client/sessiondata/maindata.h"
#include "platform/widgets/bandedview.h"
#include "platform/widgets/dbeditor.h"
#include "platform/widgets/verticalgrid.h"

#include <QAction>

namespace kt::document {

namespace {

// How one family's editability is read and set.
struct LockFamily {
    bool (*matches)(int type);
    bool (*editable)(QObject *com);
    void (*setEditable)(QObject *com, bool on);
    bool exemptable; // f_enabled_when_verified keeps a component editable
};

bool inRange(int type, int low, int high)
{
    return type >= low && type <= high;
}

const LockFamily kFamilies[] = {
    // grids and tree lists: cell selection
    {[](int t) { return t == ComponentType::Grid; },
     [](QObject *o) { return qobject_cast<widgets::BandedView *>(o)->cellSelect(); },
     [](QObject *o, bool on) { qobject_cast<widgets::BandedView *>(o)->setCellSelect(on); }, true},
    {[](int t) { return t == ComponentType::TreeList; },
     [](QObject *o) { return qobject_cast<widgets::BandedView *>(o)->cellSelect(); },
     [](QObject *o, bool on) { qobject_cast<widgets::BandedView *>(o)->setCellSelect(on); }, false},
    // vertical grids: editing
    {[](int t) { return t == ComponentType::VerticalGrid || t == ComponentType::MultiRecordVerticalGrid; },
     [](QObject *o) { return qobject_cast<widgets::VerticalGrid *>(o)->editing(); },
     [](QObject *o, bool on) { qobject_cast<widgets::VerticalGrid *>(o)->setEditing(on); }, false},
    // editor rows and grid columns: editing
    {[](int t) {
         using namespace ComponentType;
         return inRange(t, CheckBoxRow, PlainRow) || inRange(t, ButtonRow, EditListLookupRow) || t == TextRow
                || inRange(t, GridCheckBoxColumn, GridTextColumn) || t == GridProgressColumn;
     },
     [](QObject *o) { return qobject_cast<widgets::BoundItem *>(o)->editing(); },
     [](QObject *o, bool on) { qobject_cast<widgets::BoundItem *>(o)->setEditing(on); }, true},
    // search rows: the cursor (the button keeps working)
    {[](int t) { return t == ComponentType::SearchRow; },
     [](QObject *o) { return !qobject_cast<widgets::BoundItem *>(o)->hiddenCursor(); },
     [](QObject *o, bool on) { qobject_cast<widgets::BoundItem *>(o)->setHiddenCursor(!on); }, true},
    // buttons, menu items, check boxes: enabled
    {[](int t) { return t == ComponentType::Button || t == ComponentType::CheckBox || t == ComponentType::UnboundCheckBox; },
     [](QObject *o) { return !qobject_cast<QWidget *>(o)->testAttribute(Qt::WA_Disabled); },
     [](QObject *o, bool on) { qobject_cast<QWidget *>(o)->setEnabled(on); }, true},
    {[](int t) { return t == ComponentType::MenuItem; },
     [](QObject *o) { return qobject_cast<QAction *>(o)->isEnabled(); },
     [](QObject *o, bool on) { qobject_cast<QAction *>(o)->setEnabled(on); }, true},
    // data editors: read-only
    {[](int t) {
         using namespace ComponentType;
         return t == Memo || t == Picture || t == TextEdit || t == UnboundMemo || t == DateEdit || t == DateTimeEdit || t == LookupCombo
                || t == ButtonEdit;
     },
     [](QObject *o) { return !qobject_cast<widgets::DBEditor *>(o)->isReadOnly(); },
     [](QObject *o, bool on) { qobject_cast<widgets::DBEditor *>(o)->setReadOnly(!on); }, false},
};

const LockFamily *familyOf(const TKTCom &c)
{
    if (!c.com)
        return nullptr;
    for (const LockFamily &f : kFamilies)
        if (f.matches(c.type_number))
            return &f;
    return nullptr;
}

} // namespace

void TKTOrder::applyVerifyLock(bool locked)
{
    if (!bInit_enabled_before_verify) {
        for (TKTCom &c : aCom)
            if (const LockFamily *f = familyOf(c))
                c.enabled_before_verify = f->editable(c.com);
        bInit_enabled_before_verify = true;
    }
    if (locked == bVerified_Cannot_Edit)
        return;
    bVerified_Cannot_Edit = locked;
    for (size_t i = 1; i < aCom.size(); ++i) {
        TKTCom &c = aCom[i];
        const LockFamily *f = familyOf(c);
        if (!f)
            continue;
        const bool keep = !locked || (f->exemptable && c.b_enabled_when_verified);
        f->setEditable(c.com, keep && c.enabled_before_verify);
    }
}

void TKTOrder::setButtonsByState()
{
    const bool keySearchChild = fParent_form && m_model.iParent_Component_number > 0 && fParent_is_key_search;
    const bool mayVerify = m_model.right("f_verify") > 0;
    const bool mayDesignPrint = sessiondata::MainDataSets && sessiondata::MainDataSets->roleFlag(QStringLiteral("f_all_print_design")) >= 1;
    dataset::TClientDataSet rows;
    rows.cloneCursor(m_model.cds_component, true);
    const ComponentRow row(rows);
    for (rows.first(); !rows.eof(); rows.next()) {
        const int number = row.number();
        if (row.type() != ComponentType::ToolBarButton || number < 1 || number >= int(aCom.size()))
            continue;
        auto *button = qobject_cast<QAction *>(aCom[size_t(number)].com);
        if (!button)
            continue;
        // A button hidden by its design or by the role's rights stays hidden.
        const bool allowed = !row.hidden() && row.integer("purview_f_invisible") <= 0;
        switch (row.integer("procedure_number")) {
        case Procedure::PriorDocument:
        case Procedure::NextDocument: button->setVisible(allowed && bList_UpDown); break;
        case Procedure::Verify:
        case Procedure::CancelVerify: button->setVisible(allowed && mayVerify); break;
        case Procedure::SaveAndNew:
        case Procedure::PassToParent: button->setVisible(allowed && !keySearchChild); break;
        case Procedure::PrintSetup:
            if (!mayDesignPrint)
                button->setVisible(false);
            break;
        default: break;
        }
    }
}

} // namespace kt::document
