// The data, form and variable functions of the formula library, answered by
// the window: XGetData, XFieldAsVar and its readers, XSetValue, the cursor
// functions, filters, indexes, the "form", "system", "var", "mainsetup" and
// "mainrole" names, XSetSqlCondition and the SQL helpers.

#include "client/document/ktorder.h"
#include "client/document/documentsaver.h"
#include "client/data/dahelpers.h"
#include "client/data/preparesql.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/sessiondata/maindata.h"
#include "client/shell/mainwindow.h"
#include "platform/dataset/dataseterror.h"
#include "platform/dataset/values.h"
#include "platform/script/scripterror.h"

#include <QRandomGenerator>
#include <functional>

namespace kt::document {

using dataset::TClientDataSet;
using dataset::TField;
using foundation::Session;

namespace {

int flagOf(std::span<const QVariant> args, size_t at)
{
    return at < args.size() ? args[at].toInt() : 0;
}

// Firebird cannot carry some Chinese column captions; they are stored as FF + index.
QString storedFieldName(const QString &field)
{
    if (Session.connect_type == 3) {
        const int i = data::FirebirdCaptionAliases.indexOf(field);
        if (i >= 0)
            return QStringLiteral("FF%1").arg(i);
    }
    return field;
}

QString dateTimeText(const QDateTime &dt)
{
    QString text = dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    text.remove(QStringLiteral(" 00:00:00"));
    return text;
}

} // namespace

TClientDataSet *TKTOrder::scriptTable(const QString &name, int i_flag)
{
    if (iCurrent_script_table > 0 && iCurrent_script_table < sTable.size() && sTable.at(iCurrent_script_table) == name)
        return i_flag == 3 ? aCds_Save[size_t(iCurrent_script_table)].get() : aCds_Table[size_t(iCurrent_script_table)];
    for (int t = 0; t < sTable.size(); ++t) {
        if (!sTable.at(t).isEmpty() && sTable.at(t) == name) {
            iCurrent_script_table = t;
            return i_flag == 3 ? aCds_Save[size_t(t)].get() : aCds_Table[size_t(t)];
        }
    }
    return nullptr;
}

QVariant TKTOrder::Script_FieldAsVar(const QString &table, const QString &field, int i_flag, bool quoteForSql)
{
    if (i_flag == 1 || i_flag == 2) {
        TKTOrder *other = i_flag == 1 ? fParent_form.data() : fChild_form.data();
        if (other)
            return other->Script_FieldAsVar(table, field, 0, quoteForSql);
        if (i_flag == 2 && cds_search.active() && !cds_search.isEmpty())
            if (TField *f = cds_search.findField(storedFieldName(field)))
                return f->value();
        return {};
    }
    QVariant value;
    if (table.compare(QLatin1String("var"), Qt::CaseInsensitive) == 0) {
        value = findVarValueByName(field);
    } else if (table == QLatin1String("system")) {
        value = systemValue(field);
    } else if (table == QLatin1String("form")) {
        value = formValue(field);
    } else if (table == QLatin1String("mainsetup") || table == QLatin1String("mainrole")) {
        TClientDataSet *ds = !sessiondata::MainDataSets ? nullptr
                             : table == QLatin1String("mainsetup") ? &sessiondata::MainDataSets->cds_main_setup
                                                                   : &sessiondata::MainDataSets->cds_main_role;
        TField *f = ds && ds->active() ? ds->findField(field) : nullptr;
        value = f ? f->value() : QVariant();
    } else if (table.compare(QLatin1String("list_delta_update"), Qt::CaseInsensitive) == 0) {
        TField *f = m_listWalk && m_listWalk->active() ? m_listWalk->findField(storedFieldName(field)) : nullptr;
        value = f ? f->value() : QVariant();
        if (f && dataset::isTextType(f->dataType()) && f->asString().trimmed().isEmpty())
            value = QString();
    } else {
        TClientDataSet *ds = scriptTable(table, i_flag);
        if (!ds || !ds->active()) {
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + table, QStringLiteral("XGetValue"));
            return {};
        }
        TField *f = ds->fieldByName(storedFieldName(field));
        if (dataset::isTextType(f->dataType()) && f->asString().trimmed().isEmpty() && !f->isNull())
            value = QString();
        else if (f->dataType() == dataset::FieldType::Boolean && !f->asBoolean())
            value = false;
        else
            value = f->value();
    }
    if (quoteForSql) {
        QString text = value.typeId() == QMetaType::QDateTime ? dateTimeText(value.toDateTime()) : value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return text;
    }
    return value;
}

QVariant TKTOrder::systemValue(const QString &name)
{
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

QVariant TKTOrder::formValue(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("order_type_number")) return iOrder_type_number;
    if (n == QLatin1String("parent_order_type_number")) return iParent_order_type_number;
    if (n == QLatin1String("filter_query_order_type_number")) return iFilter_Query_order_type_number;
    if (n == QLatin1String("parent_component_number")) return iParent_Component_number;
    if (n == QLatin1String("if_child_form_visible")) return fChild_form && fChild_form->isVisible();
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
    if (n == QLatin1String("fifo_changed")) return false;
    if (n == QLatin1String("all_material_sql")) return sAll_Material_Sql;
    if (n == QLatin1String("search_selected")) return bSearchSelected;
    if (n == QLatin1String("print_company_name")) return sPrint_company_name;
    if (n == QLatin1String("print_company_address")) return sPrint_company_address;
    foundation::ShowMsg(QStringLiteral("GetValue Error (form) ") + name, m_caption);
    return {};
}

void TKTOrder::Script_SetValue(const QString &table, const QString &field, const QVariant &value, int i_flag)
{
    if (i_flag == 1 || i_flag == 2) {
        if (TKTOrder *other = i_flag == 1 ? fParent_form.data() : fChild_form.data())
            other->Script_SetValue(table, field, value, 0);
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
        if (field.compare(QLatin1String("font_size"), Qt::CaseInsensitive) == 0) {
            const int choice = value.toInt();
            const int size = choice == 1 ? Session.font_size_small : choice == 2 ? Session.font_size_medium
                             : choice == 3 ? Session.font_size_large : 0;
            if (size > 0) {
                Session.font_size = size;
                if (shell::MainFrmOne) {
                    QFont f = shell::MainFrmOne->font();
                    f.setPointSize(size);
                    shell::MainFrmOne->setFont(f);
                }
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
    ds->edit();
    const bool number = dataset::isNumericType(f->dataType());
    if (number && value.typeId() == QMetaType::QString && value.toString().isEmpty())
        f->clear();
    else
        f->setValue(value);
}

void TKTOrder::setFormValue(const QString &name, const QVariant &value)
{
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

QVariant TKTOrder::callWindowFunction(const QString &upperName, std::span<const QVariant> args)
{
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : QVariant(); };
    auto text = [&](size_t i) { return arg(i).toString(); };

    // Functions that run in the parent or child window when the flag says so.
    auto relayed = [&](size_t flagAt, bool childToo) -> TKTOrder * {
        const int flag = flagOf(args, flagAt);
        if (flag == 1)
            return fParent_form.data();
        if (flag == 2 && childToo)
            return fChild_form.data();
        return nullptr;
    };
    auto relay = [&](TKTOrder *other, size_t flagAt) {
        std::vector<QVariant> copy(args.begin(), args.end());
        copy[flagAt] = 0;
        return other->callWindowFunction(upperName, copy);
    };
    auto table = [&](size_t flagAt, const char *caption) -> TClientDataSet * {
        const int flag = flagOf(args, flagAt);
        TClientDataSet *ds = scriptTable(text(0), flag == 3 ? 3 : 0);
        if (!ds || !ds->active())
            foundation::ShowMsg(QStringLiteral("未找到数据集：") + text(0), QLatin1String(caption));
        return ds && ds->active() ? ds : nullptr;
    };
    auto missingRelative = [&](size_t flagAt) { return (flagOf(args, flagAt) == 1 && !fParent_form) || (flagOf(args, flagAt) == 2 && !fChild_form); };

    // The save side answers its own functions.
    if (const DocumentSaver &saver = documentSaver(); saver.scriptFunction) {
        QVariant result;
        if (saver.scriptFunction(*this, upperName, args, result))
            return result;
    }

    try {
        if (upperName == QLatin1String("XGETDATA")) {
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
        if (upperName == QLatin1String("XFIELDASVAR"))
            return Script_FieldAsVar(text(0), text(1), flagOf(args, 2), arg(3).toBool());
        if (upperName == QLatin1String("XFIELDASSTRING")) {
            const QVariant v = Script_FieldAsVar(text(0), text(1), flagOf(args, 2), false);
            return v.typeId() == QMetaType::QDateTime ? dateTimeText(v.toDateTime()) : v.toString();
        }
        if (upperName == QLatin1String("XFIELDASFLOAT")) {
            const QString v = Script_FieldAsVar(text(0), text(1), flagOf(args, 2), false).toString().trimmed();
            return v.isEmpty() ? 0.0 : v.toDouble();
        }
        if (upperName == QLatin1String("XFIELDASINT")) {
            const QString v = Script_FieldAsVar(text(0), text(1), flagOf(args, 2), false).toString().trimmed();
            if (v.isEmpty())
                return 0;
            bool ok = false;
            const int i = v.toInt(&ok);
            return ok ? i : int(std::nearbyint(v.toDouble()));
        }
        if (upperName == QLatin1String("XSETVALUE")) {
            Script_SetValue(text(0), text(1), arg(2), flagOf(args, 3));
            return {};
        }

        // The cursor functions: 1 parent, 2 child, 3 the stored copy where the function honours it.
        const bool special = text(0).compare(QLatin1String("list_delta_update"), Qt::CaseInsensitive) == 0;
        if (upperName == QLatin1String("XFIRST") || upperName == QLatin1String("XNEXT") || upperName == QLatin1String("XEOF")
            || upperName == QLatin1String("XPRIOR") || upperName == QLatin1String("XPOST")) {
            if (TKTOrder *other = relayed(1, true))
                return relay(other, 1);
            if (missingRelative(1))
                return upperName == QLatin1String("XEOF") ? QVariant(false) : QVariant();
            const bool storedToo = upperName != QLatin1String("XPRIOR") && upperName != QLatin1String("XPOST");
            TClientDataSet *ds = special ? m_listWalk : scriptTable(text(0), storedToo && flagOf(args, 1) == 3 ? 3 : 0);
            if (!ds || !ds->active()) {
                foundation::ShowMsg(QStringLiteral("未找到数据集：") + text(0), QStringLiteral("XGetValue"));
                return upperName == QLatin1String("XEOF") ? QVariant(true) : QVariant();
            }
            if (upperName == QLatin1String("XFIRST")) ds->first();
            else if (upperName == QLatin1String("XNEXT")) ds->next();
            else if (upperName == QLatin1String("XPRIOR")) ds->prior();
            else if (upperName == QLatin1String("XEOF")) return ds->eof();
            else if (!ds->isEmpty() || ds->state() == dataset::DataSetState::Insert) ds->post();
            return {};
        }
        if (upperName == QLatin1String("XISEMPTY") || upperName == QLatin1String("XAPPEND") || upperName == QLatin1String("XDELETE")
            || upperName == QLatin1String("XLOCATE")) {
            const size_t flagAt = upperName == QLatin1String("XLOCATE") ? 3 : 1;
            if (TKTOrder *other = relayed(flagAt, true))
                return relay(other, flagAt);
            if (missingRelative(flagAt))
                return upperName == QLatin1String("XISEMPTY") ? QVariant(true) : upperName == QLatin1String("XLOCATE") ? QVariant(false) : QVariant();
            TClientDataSet *ds = table(flagAt, "XGetValue");
            if (!ds)
                return upperName == QLatin1String("XISEMPTY") ? QVariant(true) : upperName == QLatin1String("XLOCATE") ? QVariant(false) : QVariant();
            if (upperName == QLatin1String("XISEMPTY")) return ds->isEmpty();
            if (upperName == QLatin1String("XAPPEND")) { ds->append(); return {}; }
            if (upperName == QLatin1String("XDELETE")) { if (!ds->isEmpty()) ds->deleteRecord(); return {}; }
            return ds->locate(text(1), arg(2));
        }
        if (upperName == QLatin1String("XRECORDCOUNT")) {
            if (flagOf(args, 1) == 1) {
                if (fParent_form)
                    return relay(fParent_form.data(), 1);
                return -1;
            }
            TClientDataSet *ds = table(1, "XGetValue");
            return ds ? ds->recordCount() : -1;
        }
        if (upperName == QLatin1String("XCHANGECOUNT")) {
            TClientDataSet *ds = table(1, "XGetValue");
            return ds ? ds->changeCount() : 0;
        }
        if (upperName == QLatin1String("XMERGECHANGELOG") || upperName == QLatin1String("XSETFILTER")) {
            const size_t flagAt = upperName == QLatin1String("XSETFILTER") ? 2 : 1;
            if (TKTOrder *other = relayed(flagAt, true))
                return relay(other, flagAt);
            if (missingRelative(flagAt))
                return upperName == QLatin1String("XMERGECHANGELOG") ? QVariant(0) : QVariant();
            TClientDataSet *ds = table(flagAt, "XGetValue");
            if (!ds)
                return upperName == QLatin1String("XMERGECHANGELOG") ? QVariant(0) : QVariant();
            if (upperName == QLatin1String("XMERGECHANGELOG")) {
                ds->mergeChangeLog();
                return 1;
            }
            if (text(1).trimmed().isEmpty()) {
                ds->setFiltered(false);
                ds->setFilter(QString());
            } else {
                ds->setFiltered(false);
                ds->setFilter(text(1));
                ds->setFiltered(true);
            }
            return {};
        }
        if (upperName == QLatin1String("XCUTDS") || upperName == QLatin1String("XSETDS")) {
            TClientDataSet *ds = scriptTable(text(0), 0);
            const int t = iCurrent_script_table;
            if (ds && t >= 0 && t < int(aDs_Table.size()) && aDs_Table[size_t(t)])
                aDs_Table[size_t(t)]->setDataSet(upperName == QLatin1String("XSETDS") ? ds : nullptr);
            return {};
        }
        if (upperName == QLatin1String("XADDINDEX")) {
            TClientDataSet *ds = table(99, "XGetValue");
            if (!ds)
                return {};
            if (ds->indexName().compare(text(1), Qt::CaseInsensitive) == 0) {
                ds->setIndexName(QString());
                ds->deleteIndex(text(1));
            } else {
                for (const dataset::IndexDef &d : ds->indexDefs())
                    if (d.name.compare(text(1), Qt::CaseInsensitive) == 0)
                        ds->deleteIndex(text(1));
            }
            ds->addIndex(text(1), text(2), {}, text(3));
            ds->setIndexName(text(1));
            return {};
        }
        if (upperName == QLatin1String("XIFTREELEAF")) {
            TClientDataSet *ds = table(99, "XGetValue");
            if (!ds || ds->isEmpty())
                return true;
            const QVariant key = ds->fieldByName(text(1))->value();
            TClientDataSet rows;
            rows.cloneCursor(*ds, true);
            return !rows.locate(text(2), key);
        }
        if (upperName == QLatin1String("XSETSQLCONDITION")) {
            Script_SetSqlCondition(text(0), text(1));
            return {};
        }
        if (upperName == QLatin1String("XGETPROP"))
            return controlPropertyByName(text(0), text(1), flagOf(args, 2));
        if (upperName == QLatin1String("XSETPROP")) {
            setControlPropertyByName(text(0), text(1), arg(2));
            return {};
        }
        if (upperName == QLatin1String("XSETGRIDFILTER")) {
            setGridFilter(text(0), text(1), arg(2), text(3));
            return {};
        }
        if (upperName == QLatin1String("XFUNCTION"))
            return Script_Function(text(0), args.subspan(1));
    } catch (const dataset::DataSetError &e) {
        throw script::RuntimeError(e.message());
    }
    throw script::RuntimeError(QStringLiteral("%1 是单据窗口还不提供的函数").arg(upperName));
}

void TKTOrder::Script_SetSqlCondition(const QString &name, const QString &condition)
{
    TClientDataSet &rows = m_searchTableRow ? *m_searchTableRow : cds_table;
    if (!rows.active() || rows.isEmpty())
        return;
    QString sql = rows.fieldByName(QStringLiteral("select_sql"))->asString();
    if (name == QLatin1String("[search_condition]"))
        sql.replace(name, condition + QStringLiteral(" [search_condition]"));
    else
        sql.replace(name, condition);
    rows.edit();
    rows.fieldByName(QStringLiteral("select_sql"))->setValue(sql);
    rows.post();
}

QVariant TKTOrder::Script_Function(const QString &name, std::span<const QVariant> values)
{
    auto v = [&](size_t i) { return i < values.size() ? values[i] : QVariant(); };
    if (name == QLatin1String("clonecursor")) {
        TClientDataSet *target = scriptTable(v(0).toString(), 0);
        TClientDataSet *source = scriptTable(v(1).toString(), 0);
        if (target && source && source->active())
            target->cloneCursor(*source, true, true);
        return {};
    }
    if (name == QLatin1String("set_detail_dataset")) {
        TClientDataSet *detail = scriptTable(v(0).toString(), 0);
        if (!detail)
            return {};
        if (v(1).toString().trimmed().isEmpty()) {
            detail->setMasterSource(nullptr);
            return {};
        }
        scriptTable(v(1).toString(), 0);
        const int master = iCurrent_script_table;
        if (master < 0 || master >= int(aDs_Table.size()) || !aDs_Table[size_t(master)])
            return {};
        detail->setIndexFieldNames(v(2).toString());
        detail->setMasterFields(v(3).toString());
        detail->setMasterSource(aDs_Table[size_t(master)].get());
        return {};
    }
    if (name == QLatin1String("afterscroll")) {
        if (TClientDataSet *ds = scriptTable(v(0).toString(), 0)) {
            const bool edit = bOrderEditValueChanged, scroll = bOrderStartScroll;
            openGate();
            frame8_table_AfterScroll(*ds);
            bOrderEditValueChanged = edit;
            bOrderStartScroll = scroll;
        }
        return {};
    }
    if (name == QLatin1String("scroll_load_detail")) {
        if (fScroll_Load_Detail_Form)
            if (TClientDataSet *ds = scriptTable(v(0).toString(), 0); ds && !ds->isEmpty())
                if (TField *f = ds->findField(v(1).toString()))
                    fScroll_Load_Detail_Form->variable_action_Scroll_Load_Detail(f->asInteger());
        return {};
    }
    if (name == QLatin1String("variable_action")) {
        const int component = v(0).toInt();
        if (locateComponent(component))
            variable_action(component);
        return {};
    }
    if (name == QLatin1String("close")) {
        close();
        return {};
    }
    throw script::RuntimeError(QStringLiteral("XFunction('%1') 是单据窗口还不提供的操作").arg(name));
}

} // namespace kt::document
