// The data, form and variable functions of the formula library, answered by
// the document: XGetData, XFieldAsVar and its readers, XSetValue, the cursor
// functions, filters, indexes, the "form", "system", "var", "mainsetup" and
// "mainrole" names, XSetSqlCondition, the SQL helpers, XSaveDelta,
// XCheckRepeat, XGetMaxNumber, XAppendRow and XUploadFile. What needs the
// window's controls or relations goes to the view; what the save side adds
// goes to its extension.

#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/model/checkrepeat.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"
#include "client/model/scriptflags.h"
#include "client/sessiondata/maindata.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/fieldtypes.h"
#include "platform/dataset/valuecodec.h"
#include "platform/script/scripterror.h"

#include <QRandomGenerator>
#include <cmath>

namespace kt::model {

using dataset::TClientDataSet;
using dataset::TField;
using foundation::Session;

namespace {

// An argument that is missing reads as flag 0.
int flagOf(std::span<const QVariant> args, size_t at)
{
    return at < args.size() ? args[at].toInt() : 0;
}

// Firebird cannot carry some Chinese column captions; they are stored as FF +
// index, whether the database file is local or behind the application server
// (the list is empty with other databases).
QString storedFieldName(const QString &field)
{
    // The alias is FF followed by the name's position in the list, so the entry at position 3 is
    // stored as FF3; names not in the list pass through unchanged.
    const int i = data::FirebirdCaptionAliases.indexOf(field);
    return i >= 0 ? QStringLiteral("FF%1").arg(i) : field;
}

QString dateTimeText(const QDateTime &dt)
{
    QString text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A midnight value keeps only its date part; any other time stays in full.
    text.remove(QStringLiteral(" 00:00:00"));
    return text;
}

// A value as the scripts' text conversion writes it: a date-time without a
// midnight time part, a Boolean as True or False.
QString scriptText(const QVariant &value)
{
    // For example, true becomes "True", and a date-time at midnight loses its time part.
    if (value.typeId() == QMetaType::QDateTime)
        return dateTimeText(value.toDateTime());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

// What a script reads from a field: a blank or null text is an empty text,
// never null, so that scripts can compare and join it.
QVariant scriptValueOf(const TField &f)
{
    // Text that is blank or only spaces gives an empty string rather than the stored value.
    if (dataset::isTextType(f.dataType()) && f.asString().trimmed().isEmpty())
        return QString(QLatin1String(""));
    // A Boolean field that reads false gives a plain false; any other value is returned as the
    // field holds it.
    if (f.dataType() == dataset::FieldType::Boolean && !f.asBoolean())
        return false;
    return f.value();
}

// The names compared are already upper case, and the match is exact.
bool named(const QString &upperName, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (upperName == QLatin1String(n))
            return true;
    return false;
}

} // namespace

TClientDataSet *DocumentModel::scriptTable(const QString &name, int i_flag)
{
    // When the name equals the last resolved table, the name search is skipped. A successful
    // search updates iCurrent_script_table, which XCUTDS, XSETDS and set_detail_dataset read right
    // afterwards; a failed search leaves it unchanged. The Stored flag selects the saved copy
    // instead of the working dataset.
    if (iCurrent_script_table > 0 && iCurrent_script_table < sTable.size() && sTable.at(iCurrent_script_table) == name)
        return i_flag == ScriptFlag::Stored ? aCds_Save[size_t(iCurrent_script_table)].get() : aCds_Table[size_t(iCurrent_script_table)];
    const int t = tableNumberOf(name);
    if (t < 0)
        return nullptr;
    iCurrent_script_table = t;
    return i_flag == ScriptFlag::Stored ? aCds_Save[size_t(t)].get() : aCds_Table[size_t(t)];
}

QVariant DocumentModel::Script_FieldAsVar(const QString &table, const QString &field, int i_flag, bool quoteForSql)
{
    // A relative flag lets the parent or child document answer with flag This. When no child
    // exists, the Child flag falls back to the current row of the search result, using the stored
    // column name. Otherwise the result is null.
    if (ScriptFlag::isRelative(i_flag)) {
        if (DocumentModel *other = m_view->relatedDocument(i_flag))
            return other->Script_FieldAsVar(table, field, ScriptFlag::This, quoteForSql);
        if (i_flag == ScriptFlag::Child && cds_search.active() && !cds_search.isEmpty())
            if (TField *f = cds_search.findField(storedFieldName(field)))
                return f->value();
        return {};
    }
    QVariant value;
    // Only "var" and "list_delta_update" match regardless of case; "system", "form", "mainsetup"
    // and "mainrole" must be written in lower case.
    if (table.compare(QLatin1String("var"), Qt::CaseInsensitive) == 0) {
        value = findVarValueByName(field);
    } else if (table == QLatin1String("system")) {
        value = systemValue(field);
    } else if (table == QLatin1String("form")) {
        value = formValue(field);
    } else if (table == QLatin1String("mainsetup") || table == QLatin1String("mainrole")) {
        // Without the session's main datasets, or when the chosen one is closed or lacks the
        // field, the value is null.
        TClientDataSet *ds = !sessiondata::MainDataSets ? nullptr
                             : table == QLatin1String("mainsetup") ? &sessiondata::MainDataSets->cds_main_setup
                                                                   : &sessiondata::MainDataSets->cds_main_role;
        TField *f = ds && ds->active() ? ds->findField(field) : nullptr;
        value = f ? f->value() : QVariant();
    } else if (table.compare(QLatin1String("list_delta_update"), Qt::CaseInsensitive) == 0) {
        const TField *f = m_listWalk && m_listWalk->active() ? m_listWalk->findField(storedFieldName(field)) : nullptr;
        value = f ? scriptValueOf(*f) : QVariant();
    } else {
        // Any other name is a table of this document, looked up through scriptTable with the
        // caller's flag; a missing or closed one shows a message and gives null.
        TClientDataSet *ds = scriptTable(table, i_flag);
        if (!ds || !ds->active()) {
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + table, QStringLiteral("XGetValue"));
            return {};
        }
        value = scriptValueOf(*ds->fieldByName(storedFieldName(field)));
    }
    // For SQL, the value is turned into text and every single quote is doubled, so O'Neil becomes
    // O''Neil; the result is then always text, even for a number.
    if (quoteForSql) {
        QString text = scriptText(value);
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return text;
    }
    return value;
}

QVariant DocumentModel::systemValue(const QString &name)
{
    // Names match regardless of case. Unknown names show a message and give null.
    const QString n = name.toLower();
    if (n == QLatin1String("employee_number")) return Session.employee_number;
    if (n == QLatin1String("employee_name")) return Session.employee_name;
    if (n == QLatin1String("user_name")) return Session.user_name;
    if (n == QLatin1String("lower_depts")) return Session.lower_depts;
    if (n == QLatin1String("lower_depts_sales")) return Session.lower_depts_sales;
    if (n == QLatin1String("share_list_view")) return Session.share_list_view;
    if (n == QLatin1String("share_list_view_sales")) return Session.share_list_view_sales;
    if (n == QLatin1String("list_view_self_sales_sql")) return Session.list_view_self_sales_sql;
    if (n == QLatin1String("list_view_self_sql")) return Session.list_view_self_sql;
    if (n == QLatin1String("connect_type")) return Session.connect_type;
    if (n == QLatin1String("role_number")) return Session.role_number;
    if (n == QLatin1String("company_number")) return Session.company_number;
    if (n == QLatin1String("xb_web")) return Session.xb_web;
    if (n == QLatin1String("enterprise_number")) return Session.enterprise_number;
    if (n == QLatin1String("datetime")) return data::GetTime(0);
    if (n == QLatin1String("date")) return data::GetDate(0);
    foundation::ShowMsg(QStringLiteral("GetValue Error (system)"), m_caption);
    return {};
}

QVariant DocumentModel::formValue(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("order_type_number")) return iOrder_type_number;
    if (n == QLatin1String("parent_order_type_number")) return iParent_order_type_number;
    if (n == QLatin1String("filter_query_order_type_number")) return iFilter_Query_order_type_number;
    if (n == QLatin1String("parent_component_number")) return iParent_Component_number;
    if (n == QLatin1String("if_child_form_visible")) return m_view->childVisible();
    if (n == QLatin1String("doc_stat")) return iDocStat;
    if (n == QLatin1String("save_type_number")) return iSave_Type_number;
    if (n == QLatin1String("order_number")) return iOrder_number;
    if (n == QLatin1String("filter_caption")) return sFilter_Caption;
    if (n == QLatin1String("message_id")) {
        // The local time to the millisecond, the employee and a random digit.
        const QString employee = QString::number(Session.employee_number + 10000).right(4);
        return QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmsszzz")) + employee
               + QString::number(QRandomGenerator::global()->bounded(9));
    }
    if (n == QLatin1String("message_talking_employee_number")) return iMessage_Talking_Employee_Number;
    if (n == QLatin1String("update_back_order_number")) return iUpdate_back_order_number;
    if (n == QLatin1String("load_file_age")) return dtLoadFileAge;
    if (n == QLatin1String("fifo_changed")) return bFifo_changed;
    if (n == QLatin1String("all_material_sql")) return sAll_Material_Sql;
    if (n == QLatin1String("search_selected")) return bSearchSelected;
    if (n == QLatin1String("print_company_name")) return sPrint_company_name;
    if (n == QLatin1String("print_company_address")) return sPrint_company_address;
    foundation::ShowMsg(QStringLiteral("GetValue Error (form) ") + name, m_caption);
    return {};
}

void DocumentModel::Script_SetValue(const QString &table, const QString &field, const QVariant &value, int i_flag)
{
    // With a relative flag and no such document, nothing is written and no message is shown.
    if (ScriptFlag::isRelative(i_flag)) {
        if (DocumentModel *other = m_view->relatedDocument(i_flag))
            other->Script_SetValue(table, field, value, ScriptFlag::This);
        return;
    }
    if (table.compare(QLatin1String("var"), Qt::CaseInsensitive) == 0) {
        const int i = findVarByName(field);
        if (i < 0)
            foundation::ShowMsg(QStringLiteral("未找到变量"), m_caption);
        else
            aForm_Var[size_t(i)].value = value;
        return;
    }
    if (table == QLatin1String("form")) {
        setFormValue(field.toLower(), value);
        return;
    }
    if (table == QLatin1String("system")) {
        // Only font_size is handled under "system". Choices 1 to 3 pick the session's small,
        // medium or large size; any other choice, or a configured size of 0, leaves the font
        // unchanged and the view is not told.
        if (field.compare(QLatin1String("font_size"), Qt::CaseInsensitive) == 0) {
            const int choice = value.toInt();
            const int size = choice == 1 ? Session.font_size_small : choice == 2 ? Session.font_size_medium
                             : choice == 3 ? Session.font_size_large : 0;
            if (size > 0) {
                Session.font_size = size;
                m_view->sessionFontChanged();
            }
        }
        return;
    }
    TClientDataSet *ds = nullptr;
    if (table.compare(QLatin1String("list_delta_update"), Qt::CaseInsensitive) == 0)
        ds = m_listWalk;
    else
        ds = scriptTable(table, i_flag);
    if (!ds || !ds->active()) {
        foundation::ShowMsg(QStringLiteral("未找到数据集：") + table, QStringLiteral("XSetValue"));
        return;
    }
    TField *f = ds->fieldByName(storedFieldName(field));
    // The row is put into edit mode and not posted here; XPOST posts it.
    ds->edit();
    const bool number = dataset::isNumericType(f->dataType());
    // An empty text written to a numeric field clears it to null instead of being converted; any
    // other value, including empty text on a text field, is set as given.
    if (number && value.typeId() == QMetaType::QString && value.toString().isEmpty())
        f->clear();
    else
        f->setValue(value);
}

void DocumentModel::setFormValue(const QString &name, const QVariant &value)
{
    // Names arrive in lower case from Script_SetValue. Unknown names are ignored silently.
    // bstartscroll sets only one of the two gate flags, so the gate opens only if the edit flag is
    // also set.
    if (name == QLatin1String("bstartscroll")) bOrderStartScroll = value.toBool();
    else if (name == QLatin1String("order_number")) iOrder_number = value.toInt();
    else if (name == QLatin1String("save_sql")) sSave_Sql = value.toString();
    else if (name == QLatin1String("save_as_file_name")) sSave_as_file_name = value.toString();
    else if (name == QLatin1String("message_talking_employee_number")) iMessage_Talking_Employee_Number = value.toInt();
    else if (name == QLatin1String("main_remind")) bMain_remind = value.toBool();
    else if (name == QLatin1String("main_remind_show_today")) bMain_remind_show_today = value.toBool();
    else if (name == QLatin1String("main_warning_count")) iMain_warning_count = value.toInt();
    else if (name == QLatin1String("main_warning_show_today")) bMain_warning_show_today = value.toBool();
    else if (name == QLatin1String("first_focus_com_name")) sFirstFocusComName = value.toString();
    else if (name == QLatin1String("default_print_company_number")) iDefault_print_company_number = value.toInt();
}

void DocumentModel::Script_SetSqlCondition(const QString &name, const QString &condition)
{
    // The row edited is the search-table row set through setSearchTableRow, or cds_table's current
    // row; a closed or empty dataset is left alone.
    TClientDataSet &rows = m_searchTableRow ? *m_searchTableRow : cds_table;
    if (!rows.active() || rows.isEmpty())
        return;
    QString sql = rows.fieldByName(QStringLiteral("select_sql"))->asString();
    // The search-condition placeholder is put back after the inserted condition so later calls can
    // add more: "where [search_condition]" with "a=1" becomes "where a=1 [search_condition]". Any
    // other name is replaced outright, at every place it occurs.
    if (name == QLatin1String("[search_condition]"))
        sql.replace(name, condition + QStringLiteral(" [search_condition]"));
    else
        sql.replace(name, condition);
    rows.edit();
    rows.fieldByName(QStringLiteral("select_sql"))->setValue(sql);
    rows.post();
}

void DocumentModel::Script_AddIndex(const QString &table, const QString &name, const QString &fields, const QString &descFields)
{
    TClientDataSet *ds = scriptTable(table, ScriptFlag::This);
    if (!ds || !ds->active()) {
        foundation::ShowMsg(QStringLiteral("未找到数据集：") + table, QStringLiteral("XGetValue"));
        return;
    }
    // An index that is the current one is first made not current and then deleted; otherwise any
    // defined index of that name is deleted. The new index is then added and made current.
    if (ds->indexName().compare(name, Qt::CaseInsensitive) == 0) {
        ds->setIndexName(QString());
        ds->deleteIndex(name);
    } else {
        for (const dataset::IndexDef &d : ds->indexDefs())
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                ds->deleteIndex(name);
    }
    ds->addIndex(name, fields, {}, descFields);
    ds->setIndexName(name);
}

QVariant DocumentModel::callWindowFunction(const QString &upperName, std::span<const QVariant> args)
{
    // Extensions are asked first and outside the try block, so exceptions they throw are not
    // converted here.
    for (ScriptExtension *extension : m_extensions) {
        QVariant result;
        if (extension->answer(*this, upperName, args, result))
            return result;
    }
    // The data functions of this model come before the view's functions; the first one that
    // answers gives the result.
    try {
        bool answered = false;
        QVariant result = answerDataFunction(upperName, args, answered);
        if (answered)
            return result;
        if (m_view->answerViewFunction(upperName, args, result))
            return result;
    } catch (const dataset::DataSetError &e) {
        // Dataset errors become script runtime errors, so the formula fails with the dataset's
        // message.
        throw script::RuntimeError(e.message());
    } catch (const std::exception &e) {
        // Without the application server the formula cannot go on; the user
        // is told once, the formula fails as any formula does.
        if (!data::isLostConnection(e))
            throw;
        foundation::ShowMsg(data::userErrorText(e), m_caption);
        throw script::RuntimeError(data::userErrorText(e));
    }
    // A name that nobody answered stops the formula; for XFUNCTION the message names the operation
    // in its first argument.
    if (upperName == QLatin1String("XFUNCTION"))
        throw script::RuntimeError(QStringLiteral("XFunction('%1') 是单据窗口还不提供的操作").arg(args.empty() ? QString() : args[0].toString()));
    throw script::RuntimeError(QStringLiteral("%1 是单据窗口还不提供的函数").arg(upperName));
}

QVariant DocumentModel::answerDataFunction(const QString &upperName, std::span<const QVariant> args, bool &answered)
{
    // answered becomes false again only at the end and for an XFUNCTION that Script_Function does
    // not handle.
    answered = true;
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : QVariant(); };
    auto text = [&](size_t i) { return arg(i).toString(); };

    // Functions that run in the parent or child document when the flag says so.
    auto relayed = [&](size_t flagAt) -> DocumentModel * {
        // Gives the related document only for a relative flag that has one; otherwise it gives
        // null.
        const int flag = flagOf(args, flagAt);
        return ScriptFlag::isRelative(flag) ? m_view->relatedDocument(flag) : nullptr;
    };
    auto relay = [&](DocumentModel *other, size_t flagAt) {
        // The copy sets the flag to This so the other document answers locally instead of relaying
        // again. This is reached only when the flag position exists, because flagOf reads a
        // missing position as 0.
        std::vector<QVariant> copy(args.begin(), args.end());
        copy[flagAt] = ScriptFlag::This;
        return other->callWindowFunction(upperName, copy);
    };
    auto missingRelative = [&](size_t flagAt) {
        const int flag = flagOf(args, flagAt);
        // True for a relative flag whose document does not exist; callers then return their absent
        // value without a message.
        return ScriptFlag::isRelative(flag) && !m_view->relatedDocument(flag);
    };
    auto table = [&](size_t flagAt, const char *caption) -> TClientDataSet * {
        const int flag = flagOf(args, flagAt);
        // Only the Stored flag selects the saved copy; every other flag, including a relative one,
        // uses the working dataset. A missing or closed dataset shows a message and gives null.
        TClientDataSet *ds = scriptTable(text(0), flag == ScriptFlag::Stored ? ScriptFlag::Stored : ScriptFlag::This);
        if (!ds || !ds->active())
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + text(0), QLatin1String(caption));
        return ds && ds->active() ? ds : nullptr;
    };
    // The dataset a function works on here; nullptr when the parent or child
    // document answered it or there is none to work on, `done` then holds the result.
    auto reach = [&](size_t flagAt, const QVariant &absent, QVariant &done) -> TClientDataSet * {
        // The related document answers first. A missing relative document gives the absent value
        // silently, while a missing own table gives the absent value after table's message.
        if (DocumentModel *other = relayed(flagAt)) {
            done = relay(other, flagAt);
            return nullptr;
        }
        TClientDataSet *ds = missingRelative(flagAt) ? nullptr : table(flagAt, "XGetValue");
        if (!ds)
            done = absent;
        return ds;
    };

    if (upperName == QLatin1String("XGETDATA")) {
        // Flag 0 is passed through; a table that is not found shows a message and gives -1.
        TClientDataSet *ds = scriptTable(text(0), 0);
        if (!ds) {
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + text(0), QStringLiteral("XGetValue"));
            return -1;
        }
        return data::GetData(*ds, text(1), arg(2).toInt());
    }
    if (upperName == QLatin1String("XGETSTRING"))
        return data::GetString(text(0), arg(1).toInt());
    if (upperName == QLatin1String("XRUNSQL"))
        return data::RunSql(text(0), arg(1).toInt());
    if (upperName == QLatin1String("XGETDATE"))
        return data::GetDate(arg(0).toInt());
    if (upperName == QLatin1String("XGETTIME"))
        return data::GetTime(arg(0).toInt());
    if (upperName == QLatin1String("XGETMAXNUMBER")) {
        // With two arguments the count defaults to 1; a missing fourth argument reads as 0.
        const int count = args.size() > 2 ? arg(2).toInt() : 1;
        return data::GetMaxNumber(Session.enterprise_number, text(0), text(1), arg(3).toInt(), count);
    }
    if (upperName == QLatin1String("XSAVEDELTA"))
        return saveDelta(args);
    if (upperName == QLatin1String("XCHECKREPEAT"))
        return Script_CheckRepeat(m_listWalk, text(0), text(1), text(2), text(3));
    if (upperName == QLatin1String("XFIELDASVAR"))
        return Script_FieldAsVar(text(0), text(1), flagOf(args, 2), arg(3).toBool());
    if (upperName == QLatin1String("XFIELDASSTRING")) {
        const QVariant v = Script_FieldAsVar(text(0), text(1), flagOf(args, 2), false);
        return scriptText(v);
    }
    if (upperName == QLatin1String("XFIELDASFLOAT") || upperName == QLatin1String("XFIELDASINT")) {
        const QString v = Script_FieldAsVar(text(0), text(1), flagOf(args, 2), false).toString().trimmed();
        const bool asInt = upperName == QLatin1String("XFIELDASINT");
        // A blank value gives a numeric zero, an int for XFIELDASINT and a double for
        // XFIELDASFLOAT.
        if (v.isEmpty())
            return asInt ? QVariant(0) : QVariant(0.0);
        // Text that is no number stops the formula, as the conversion routines
        // do, rather than counting as 0 in a sum or a price.
        double number = 0;
        if (!dataset::codec::parseFloat(v, number))
            throw script::RuntimeError(QStringLiteral("%1.%2: '%3' is not a valid %4 value")
                                           .arg(text(0), text(1), v, asInt ? QStringLiteral("integer") : QStringLiteral("floating point")));
        if (!asInt)
            return number;
        bool ok = false;
        // Text that toInt rejects but that parses as a number is rounded to the nearest integer;
        // under the default rounding mode 2.5 gives 2 and 3.5 gives 4.
        const int i = v.toInt(&ok);
        return ok ? i : int(std::nearbyint(number));
    }
    if (upperName == QLatin1String("XSETVALUE")) {
        Script_SetValue(text(0), text(1), arg(2), flagOf(args, 3));
        return {};
    }

    // The cursor functions: 1 parent, 2 child, 3 the stored copy where the function honours it.
    const bool special = text(0).compare(QLatin1String("list_delta_update"), Qt::CaseInsensitive) == 0;
    if (named(upperName, {"XFIRST", "XNEXT", "XEOF", "XPRIOR", "XPOST"})) {
        if (DocumentModel *other = relayed(1))
            return relay(other, 1);
        if (missingRelative(1))
            return upperName == QLatin1String("XEOF") ? QVariant(false) : QVariant();
        // XPRIOR and XPOST always work on the working dataset, even when the flag says Stored.
        const bool storedToo = upperName != QLatin1String("XPRIOR") && upperName != QLatin1String("XPOST");
        TClientDataSet *ds = special ? m_listWalk : scriptTable(text(0), storedToo && flagOf(args, 1) == ScriptFlag::Stored ? ScriptFlag::Stored : ScriptFlag::This);
        if (!ds || !ds->active()) {
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + text(0), QStringLiteral("XGetValue"));
            // A missing dataset reads as being at its end, so a loop that runs until XEOF does not
            // start.
            return upperName == QLatin1String("XEOF") ? QVariant(true) : QVariant();
        }
        if (upperName == QLatin1String("XFIRST")) ds->first();
        else if (upperName == QLatin1String("XNEXT")) ds->next();
        else if (upperName == QLatin1String("XPRIOR")) ds->prior();
        else if (upperName == QLatin1String("XEOF")) return ds->eof();
        else if (!ds->isEmpty() || ds->state() == dataset::DataSetState::Insert) ds->post();
        return {};
    }
    if (named(upperName, {"XISEMPTY", "XAPPEND", "XDELETE", "XLOCATE"})) {
        // XLOCATE takes table, field and value first, so its flag is the fourth argument; the
        // others take the flag second.
        const size_t flagAt = upperName == QLatin1String("XLOCATE") ? 3 : 1;
        // What a missing dataset gives: true for XISEMPTY, false for XLOCATE and null for XAPPEND
        // and XDELETE.
        const QVariant absent = upperName == QLatin1String("XISEMPTY") ? QVariant(true)
                                : upperName == QLatin1String("XLOCATE") ? QVariant(false) : QVariant();
        QVariant done;
        TClientDataSet *ds = reach(flagAt, absent, done);
        if (!ds)
            return done;
        if (upperName == QLatin1String("XISEMPTY")) return ds->isEmpty();
        if (upperName == QLatin1String("XAPPEND")) { ds->append(); return {}; }
        if (upperName == QLatin1String("XDELETE")) { if (!ds->isEmpty()) ds->deleteRecord(); return {}; }
        return ds->locate(text(1), arg(2));
    }
    if (upperName == QLatin1String("XRECORDCOUNT")) {
        // Only the parent flag is relayed, giving -1 when there is no parent; any other flag
        // counts this document's working dataset, or the saved copy under Stored.
        if (flagOf(args, 1) == ScriptFlag::Parent) {
            if (DocumentModel *parent = m_view->relatedDocument(ScriptFlag::Parent))
                return relay(parent, 1);
            return -1;
        }
        TClientDataSet *ds = table(1, "XGetValue");
        return ds ? ds->recordCount() : -1;
    }
    if (upperName == QLatin1String("XCHANGECOUNT")) {
        // This function has no relaying; a missing dataset counts as 0 changes.
        TClientDataSet *ds = table(1, "XGetValue");
        return ds ? ds->changeCount() : 0;
    }
    if (named(upperName, {"XMERGECHANGELOG", "XSETFILTER"})) {
        const size_t flagAt = upperName == QLatin1String("XSETFILTER") ? 2 : 1;
        const QVariant absent = upperName == QLatin1String("XMERGECHANGELOG") ? QVariant(0) : QVariant();
        QVariant done;
        TClientDataSet *ds = reach(flagAt, absent, done);
        if (!ds)
            return done;
        if (upperName == QLatin1String("XMERGECHANGELOG")) {
            ds->mergeChangeLog();
            return 1;
        }
        // The filter is turned off before its text changes. A blank text clears it and leaves it
        // off.
        ds->setFiltered(false);
        ds->setFilter(text(1).trimmed().isEmpty() ? QString() : text(1));
        ds->setFiltered(!text(1).trimmed().isEmpty());
        return {};
    }
    if (named(upperName, {"XCUTDS", "XSETDS"})) {
        TClientDataSet *ds = scriptTable(text(0), 0);
        // The table number is the one the lookup just set; when the table is not found, ds is null
        // and nothing changes. XCUTDS takes the dataset away from the table's data source, and
        // XSETDS gives it back.
        const int t = iCurrent_script_table;
        if (ds && t >= 0 && t < int(aDs_Table.size()) && aDs_Table[size_t(t)])
            aDs_Table[size_t(t)]->setDataSet(upperName == QLatin1String("XSETDS") ? ds : nullptr);
        return {};
    }
    if (upperName == QLatin1String("XADDINDEX")) {
        Script_AddIndex(text(0), text(1), text(2), text(3));
        return {};
    }
    if (upperName == QLatin1String("XIFTREELEAF")) {
        // Position 99 is read as the flag, which gives 0, and so the working dataset, unless a
        // call passes 100 arguments.
        TClientDataSet *ds = table(99, "XGetValue");
        if (!ds || ds->isEmpty())
            return true;
        // Suppose the second argument names a key column holding 7 and the third names a parent
        // column. The current row is then a leaf when no row's parent column holds 7; an empty or
        // missing table also counts as a leaf.
        const QVariant key = ds->fieldByName(text(1))->value();
        TClientDataSet rows;
        rows.cloneCursor(*ds, true);
        return !rows.locate(text(2), key);
    }
    if (upperName == QLatin1String("XAPPENDROW")) {
        // findTableByName logs an unknown name. Table 0 is refused, and the row is added through
        // the normal append operation with its numbering.
        const int t = findTableByName(text(0));
        if (t <= 0 || !tableAt(t)) {
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + text(0), QStringLiteral("XGetValue"));
            return {};
        }
        variable_action_appendRow(t);
        return {};
    }
    if (upperName == QLatin1String("XUPLOADFILE"))
        return data::UploadFile(text(0), text(1), 0); // the file store is reached through the main server
    if (upperName == QLatin1String("XSETSQLCONDITION")) {
        Script_SetSqlCondition(text(0), text(1));
        return {};
    }
    if (upperName == QLatin1String("XFUNCTION")) {
        // The first argument names the operation and the rest are its values; when there are no
        // arguments at all, subspan gets 0 and the values are empty.
        const std::optional<QVariant> result = Script_Function(text(0), args.subspan(std::min<size_t>(1, args.size())));
        answered = result.has_value();
        return result.value_or(QVariant());
    }
    answered = false;
    return {};
}

// The change logs of up to five datasets of the document, saved under the
// given table names with a trailing SQL text; 0 without a call when none has
// changes, -1 on an exception.
QVariant DocumentModel::saveDelta(std::span<const QVariant> args)
{
    auto text = [&](size_t i) { return i < args.size() ? args[i].toString() : QString(); };
    try {
        data::DeltaBatch batch;
        bool any = false;
        // All five slots are always filled, with empty entries for unused or unchanged datasets,
        // so each delta stays aligned with its table name five positions later. Arguments 10 and
        // 11 are the SQL text and the last value handed to SaveDelta.
        for (size_t i = 0; i < 5; ++i) {
            TClientDataSet *ds = text(i).trimmed().isEmpty() ? nullptr : scriptTable(text(i), 0);
            if (ds && ds->active() && ds->changeCount() > 0) {
                batch.deltas << ds->delta();
                batch.tables << text(5 + i);
                any = true;
            } else {
                batch.deltas << QByteArray();
                batch.tables << QString();
            }
        }
        // Without a change anywhere, the server is not called.
        if (!any)
            return 0;
        batch.sqlText = text(10);
        return data::SaveDelta(batch, args.size() > 11 ? args[11].toInt() : 0);
    } catch (const std::exception &e) {
        // Every std::exception is logged and becomes -1 here, so callWindowFunction never sees it.
        logError(QStringLiteral("XSaveDelta ") + QString::fromUtf8(e.what()));
        return -1;
    }
}

// The named operations on the document's data; nullopt for the operations
// of the window, which the view answers.
std::optional<QVariant> DocumentModel::Script_Function(const QString &name, std::span<const QVariant> values)
{
    auto v = [&](size_t i) { return i < values.size() ? values[i] : QVariant(); };
    if (name == QLatin1String("clonecursor")) {
        TClientDataSet *target = scriptTable(v(0).toString(), 0);
        TClientDataSet *source = scriptTable(v(1).toString(), 0);
        // The target becomes another cursor over the source's data; nothing happens when either
        // table is missing or the source is closed.
        if (target && source && source->active())
            target->cloneCursor(*source, true, true);
        return QVariant();
    }
    if (name == QLatin1String("set_detail_dataset")) {
        TClientDataSet *detail = scriptTable(v(0).toString(), 0);
        if (!detail)
            return QVariant();
        // A blank master name only detaches the detail dataset from its master.
        if (v(1).toString().trimmed().isEmpty()) {
            detail->setMasterSource(nullptr);
            return QVariant();
        }
        // The master number is read from iCurrent_script_table, which a successful lookup sets.
        scriptTable(v(1).toString(), 0);
        const int master = iCurrent_script_table;
        if (master < 0 || master >= int(aDs_Table.size()) || !aDs_Table[size_t(master)])
            return QVariant();
        // The index fields and master fields are set before the master source is attached.
        detail->setIndexFieldNames(v(2).toString());
        detail->setMasterFields(v(3).toString());
        detail->setMasterSource(aDs_Table[size_t(master)].get());
        return QVariant();
    }
    if (name == QLatin1String("afterscroll")) {
        if (TClientDataSet *ds = scriptTable(v(0).toString(), 0)) {
            // The gate is opened only for this call and both flags are restored afterwards, so the
            // after-scroll reactions run even inside a GatePause.
            const bool edit = bOrderEditValueChanged, scroll = bOrderStartScroll;
            openGate();
            frame8_table_AfterScroll(*ds);
            bOrderEditValueChanged = edit;
            bOrderStartScroll = scroll;
        }
        return QVariant();
    }
    if (name == QLatin1String("update_parent")) {
        m_view->reportSaved();
        return QVariant();
    }
    if (name == QLatin1String("set_largefile_timeout")) {
        // Only the application server has a time-out to raise; a failure
        // leaves the normal one, which the transfer itself then reports.
        if (Session.connect_type == foundation::ConnectType::Remote) {
            try {
                data::SetLargeFileTimeOut(0);
            } catch (const std::exception &e) {
                logError(QStringLiteral("set_largefile_timeout ") + QString::fromUtf8(e.what()));
            }
        }
        return QVariant();
    }
    // The remaining operations belong to the window; callWindowFunction then asks the view.
    return std::nullopt;
}

} // namespace kt::model
