/*
 * Applies a document's back-fill on save. The constructor reads the definitions from cds_backfill,
 * noteRow gathers per definition the target lines that stored and edited rows point at, and
 * readTargets loads those lines. post then works out, line by line, how much each mapped target
 * line changes, and statements turns the summed amounts into update statements. The calls must
 * come in that order, because post finds targets only among the rows readTargets loaded. A target
 * line that is not loaded is skipped and does not fail the save.
 */
#include "client/saving/backfill.h"

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/model/documentmodel.h"
#include "client/model/fieldvalues.h"

namespace kt::saving {

using dataset::TClientDataSet;
using model::floatField;
using model::intField;
using model::textField;

namespace {

// One row's side of a mapping: the target line it points at, its back-filled value, and its unit
// and factors.
struct Side {
    bool mapped = false;
    int order_number = 0;
    int item_number = 0;
    double value = 0;
    int unit = 0;
    double factor1 = 0;
    double factor2 = 0;
};

// A null row (the stored side of a new line, or the edited side of a removed one) gives an
// unmapped Side of zeros.
Side sideOf(const TClientDataSet *row, const QString &orderField, const QString &itemField, const QString &field)
{
    Side s;
    if (!row)
        return s;
    s.order_number = intField(*row, orderField);
    s.item_number = intField(*row, itemField);
    // Mapped only when both numbers are at least 1.
    s.mapped = s.order_number >= 1 && s.item_number >= 1;
    s.value = floatField(*row, field);
    s.unit = intField(*row, "order_unit_number");
    s.factor1 = floatField(*row, "order_factor1");
    s.factor2 = floatField(*row, "order_factor2");
    return s;
}

} // namespace

BackFill::BackFill(model::DocumentModel &document)
    : w(document)
{
    TClientDataSet rows;
    if (!w.cds_backfill.active())
        return;
    rows.cloneCursor(w.cds_backfill, true);
    for (rows.first(); !rows.eof(); rows.next()) {
        Definition d;
        d.table_number = intField(rows, "table_number");
        d.id = intField(rows, "backfill_table_id");
        d.target = textField(rows, "backfill_table_name").trimmed();
        d.targetField = textField(rows, "backfill_field_name").trimmed();
        d.field = textField(rows, "field_name").trimmed();
        d.orderField = textField(rows, "mapping_order_field_name").trimmed();
        d.itemField = textField(rows, "mapping_item_field_name").trimmed();
        d.type = intField(rows, "backfill_type_number");
        // Definitions without an id, a target table or a target field are dropped, so later steps
        // can use them as they are.
        if (d.id > 0 && !d.target.isEmpty() && !d.targetField.isEmpty())
            m_definitions.push_back(d);
    }
}

bool BackFill::hasDefinitions(int table_number) const
{
    return std::any_of(m_definitions.begin(), m_definitions.end(), [&](const Definition &d) { return d.table_number == table_number; });
}

void BackFill::noteRow(int table_number, const TClientDataSet &row)
{
    for (const Definition &d : m_definitions) {
        if (d.table_number != table_number)
            continue;
        const int order = intField(row, d.orderField);
        // Rows without an order are skipped; the item number is not checked here.
        if (order <= 0)
            continue;
        // For example, order 12 item 3 gives " (order_number=12 and item_number=3)". Duplicates
        // are kept out, so a line whose stored and edited rows point at the same target is read
        // once.
        const QString condition = QStringLiteral(" (order_number=%1 and item_number=%2)").arg(order).arg(intField(row, d.itemField));
        QStringList &list = m_conditions[d.id];
        if (!list.contains(condition))
            list << condition;
    }
}

bool BackFill::readTargets()
{
    for (const auto &[id, conditions] : m_conditions) {
        // def is always found, because noteRow only adds ids taken from m_definitions.
        const auto def = std::find_if(m_definitions.begin(), m_definitions.end(), [id = id](const Definition &d) { return d.id == id; });
        auto target = std::make_unique<TClientDataSet>();
        // One query per definition, its conditions joined with "or". The first failed read returns
        // false and leaves the targets read so far in m_targets.
        if (data::GetData(*target, QStringLiteral(" select * from ") + def->target + QStringLiteral(" where ") + conditions.join(QStringLiteral(" or "))) != 1)
            return false;
        m_targets[id] = std::move(target);
    }
    return true;
}

int BackFill::post(int table_number, const TClientDataSet *saved, const TClientDataSet *shown)
{
    for (const Definition &d : m_definitions)
        if (d.table_number == table_number && saveData_backfill(d, saved, shown) < 0)
            return -1;
    return 1;
}

bool BackFill::add(const Definition &d, int order_number, int item_number, double amount)
{
    const auto it = m_targets.find(d.id);
    if (it == m_targets.end() || !it->second->locate(QStringLiteral("order_number;item_number"), QVariantList{order_number, item_number}))
        return false; // a target line that is not there is left alone
    // Amounts for the same target line add up across lines and definitions.
    m_increments[{d.target, d.targetField, order_number, item_number}] += amount;
    return true;
}

int BackFill::saveData_backfill(const Definition &d, const TClientDataSet *saved, const TClientDataSet *shown)
{
    const Side old = sideOf(saved, d.orderField, d.itemField, d.field);
    const Side now = sideOf(shown, d.orderField, d.itemField, d.field);
    // Neither side is mapped, so there is nothing to fill.
    if (!old.mapped && !now.mapped)
        return 1;
    auto target = [&](const Side &s) -> TClientDataSet * {
        const auto it = m_targets.find(d.id);
        return it != m_targets.end() && it->second->locate(QStringLiteral("order_number;item_number"), QVariantList{s.order_number, s.item_number})
                   ? it->second.get()
                   : nullptr;
    };
    // A line counted in cases fills a line counted in pieces through both lines' factors.
    auto noFactors = [&] {
        foundation::ShowMsg(QStringLiteral("采购订单未设置单位转换比例，不能创建对应入库单"), w.caption());
        return -1;
    };
    // Goes through the document line's factors and then the target's. For example, 2 with
    // factor1=1 and factor2=12 into a target whose factors are 1 and 1 gives 2 × 12 × 1 = 24.
    auto converted = [](const Side &s, const TClientDataSet &t) {
        return s.value * (s.factor2 / s.factor1) * (floatField(t, "order_factor1") / floatField(t, "order_factor2"));
    };
    // The target's factors must both be positive before converting, since they are divided by.
    auto hasFactors = [](const TClientDataSet &t) { return floatField(t, "order_factor1") > 0 && floatField(t, "order_factor2") > 0; };

    // Both sides point at the same target line, so the difference is added (old 5, new 8 gives
    // +3). Type 2 converts only when the target's unit differs from either side's unit.
    if (old.mapped && now.mapped && old.order_number == now.order_number && old.item_number == now.item_number) {
        TClientDataSet *t = target(now);
        if (!t)
            return 1;
        if (d.type != 2 || (intField(*t, "order_unit_number") == now.unit && intField(*t, "order_unit_number") == old.unit)) {
            add(d, now.order_number, now.item_number, now.value - old.value);
            return 1;
        }
        if (!hasFactors(*t))
            return noFactors();
        add(d, now.order_number, now.item_number, converted(now, *t) - converted(old, *t));
        return 1;
    }
    // The mapping moved to another line: the new value is added to the new target and the old
    // value taken from the old one. Type 2 refuses the save with a message.
    if (old.mapped && now.mapped) {
        if (d.type == 2) {
            foundation::ShowMsg(QStringLiteral("未设置单据映射，不能保存单据"), w.caption());
            return -1;
        }
        add(d, now.order_number, now.item_number, now.value);
        add(d, old.order_number, old.item_number, -old.value);
        return 1;
    }
    // Only one side is mapped: a new mapping adds its value, and a dropped one takes it back
    // (removing a line of 4 adds -4).
    const Side &s = now.mapped ? now : old;
    const double sign = now.mapped ? 1 : -1;
    TClientDataSet *t = target(s);
    if (!t)
        return 1;
    if (d.type != 2 || intField(*t, "order_unit_number") == s.unit) {
        add(d, s.order_number, s.item_number, sign * s.value);
        return 1;
    }
    if (!hasFactors(*t))
        return noFactors();
    add(d, s.order_number, s.item_number, sign * converted(s, *t));
    return 1;
}

// Zero sums are left out, so changes that cancel write nothing. 17 significant digits bring the
// double back unchanged, and coalesce counts a null target field as 0.
QString BackFill::statements() const
{
    QString sql;
    for (auto it = m_increments.cbegin(); it != m_increments.cend(); ++it) {
        if (it.value() == 0)
            continue;
        const auto &[table, field, order, item] = it.key();
        sql += QStringLiteral("update %1 set %2=coalesce(%2,0)+(%3) where order_number=%4 and item_number=%5;\n")
                   .arg(table, field, QString::number(it.value(), 'g', 17))
                   .arg(order)
                   .arg(item);
    }
    return sql;
}

} // namespace kt::saving
