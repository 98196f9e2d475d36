/*
 * Adjusts, in place, the rows of a component dataset before they are used as metadata. Company
 * overrides are looked up per override row by order type and component number; own adjustments and
 * role hiding walk every component row by position and read columns joined onto it. Override flags
 * are stored as value + 1 and are applied only when positive, and each size or flag column takes
 * effect only when it is greater than zero. Every change goes through edit, setValue and post on
 * the current row.
 */
#include "client/sessiondata/componentadjust.h"

#include <QStringList>

namespace kt::sessiondata::adjust {

namespace {

using dataset::TClientDataSet;

int intOf(TClientDataSet &ds, const char *field)
{
    // The named field must be present, because the result of fieldByName is dereferenced without a
    // check.
    return ds.fieldByName(QLatin1String(field))->asInteger();
}

QString textOf(TClientDataSet &ds, const char *field)
{
    return ds.fieldByName(QLatin1String(field))->asString();
}

void set(TClientDataSet &ds, const char *field, const QVariant &value)
{
    ds.fieldByName(QLatin1String(field))->setValue(value);
}

// A stored override flag holds value + 1, so that 0 means "no override".
void applyOverrideFlag(TClientDataSet &target, const char *field, int stored)
{
    // Stored 1 sets 0, stored 2 sets 1, and 0 or below leaves the field as it was.
    if (stored > 0)
        set(target, field, stored - 1);
}

void hide(TClientDataSet &components)
{
    // May run twice for one row, for a partner and for prices; the second call sets the same 1
    // again.
    components.edit();
    set(components, "f_invisible", 1);
    components.post();
}

// Walks every row; rows are edited in place, so the walk uses positions.
template <typename F>
void forEachRow(TClientDataSet &ds, F f)
{
    // Record numbers start at 1 and recordCount is read on every pass.
    for (int row = 1; row <= ds.recordCount(); ++row) {
        ds.setRecNo(row);
        f();
    }
}

} // namespace

void applyCompanyOverrides(TClientDataSet &components, TClientDataSet &companyOverrides)
{
    for (companyOverrides.first(); !companyOverrides.eof(); companyOverrides.next()) {
        const QVariantList key{companyOverrides.fieldByName(QStringLiteral("order_type_number"))->value(),
                               companyOverrides.fieldByName(QStringLiteral("component_number"))->value()};
        // The key values have to be in the same order as the fields named in the locate string; an
        // override with no matching component is skipped.
        if (!components.locate(QStringLiteral("order_type_number;component_number"), key))
            continue;
        components.edit();
        const QString caption = textOf(companyOverrides, "replace_caption");
        // An empty replacement caption keeps the loaded one.
        if (!caption.isEmpty())
            set(components, "caption_name", caption);
        applyOverrideFlag(components, "f_unable", intOf(companyOverrides, "replace_f_unable"));
        applyOverrideFlag(components, "f_invisible", intOf(companyOverrides, "replace_f_invisible"));
        components.post();
    }
}

void applyOwnAdjustments(TClientDataSet &components)
{
    forEachRow(components, [&] {
        // Rows with none of the four markers set keep their loaded values.
        if (!(intOf(components, "p_order_type_number") > 0 || intOf(components, "s_order_type_number") > 0
              || intOf(components, "purview_f_unable") > 0 || intOf(components, "purview_f_invisible") > 0))
            return;
        components.edit();
        const QString caption = textOf(components, "replace_caption");
        if (!caption.isEmpty())
            set(components, "caption_name", caption);
        if (const int w = intOf(components, "replace_width"); w > 0)
            set(components, "component_width", w);
        applyOverrideFlag(components, "f_unable", intOf(components, "replace_f_unable"));
        // The role's value is applied after the replaced flag, so it wins: replace_f_unable 1 sets
        // 0, and purview_f_unable 1 then sets 1.
        if (const int v = intOf(components, "purview_f_unable"); v > 0)
            set(components, "f_unable", v);
        applyOverrideFlag(components, "f_invisible", intOf(components, "replace_f_invisible"));
        if (const int v = intOf(components, "purview_f_invisible"); v > 0)
            set(components, "f_invisible", v);
        static const char *const sizes[][2] = {
            {"ss_component_width", "component_width"}, {"ss_component_height", "component_height"},
            {"ss_component_top", "component_top"},     {"ss_component_left", "component_left"},
            {"ss_caption_width", "caption_width"},
        };
        // The user's stored sizes are applied last and override the company's width wherever they
        // are greater than 0.
        for (const auto &s : sizes)
            if (const int v = intOf(components, s[0]); v > 0)
                set(components, s[1], v);
        // A stored grid layout also says whether the column is grouped (level + 1, empty when not).
        if (dataset::TField *group = components.findField(QStringLiteral("ss_grid_group_Index"));
            group && intOf(components, "ss_grid_index") >= 1)
            set(components, "group_index", group->isNull() ? QVariant() : QVariant(group->asInteger()));
        components.post();
    });
}

void applyRoleHiding(TClientDataSet &components, const HideFlags &flags)
{
    struct Partner {
        const char *number, *id, *name;
        int hideId, hideName;
    };
    const Partner partners[] = {
        {"customer_number", "customer_id", "customer_name", flags.customerId, flags.customerName},
        {"vendor_number", "vendor_id", "vendor_name", flags.vendorId, flags.vendorName},
    };
    static const QStringList priceCaptions = {QStringLiteral("单价"), QStringLiteral("价格"), QStringLiteral("金额"),
                                              QStringLiteral("去税金额"), QStringLiteral("含税金额"), QStringLiteral("去税单价"),
                                              QStringLiteral("含税单价"), QStringLiteral("去税价格"), QStringLiteral("含税价格")};
    static const QStringList priceFields = {QStringLiteral("tax_rate"), QStringLiteral("item_tax_rate"), QStringLiteral("order_unit_price_er"),
                                            QStringLiteral("unit_price"), QStringLiteral("price_unit"), QStringLiteral("price_unit_number"),
                                            QStringLiteral("price_unit_name"), QStringLiteral("total_value_er"),
                                            QStringLiteral("currency_type_number"), QStringLiteral("currency_type_name")};
    forEachRow(components, [&] {
        const QString field = textOf(components, "field_name");
        const QString button = textOf(components, "editbutton_field_name");
        for (const Partner &p : partners) {
            // A partner neither of whose flags is set is not checked at all.
            if (p.hideId < 1 && p.hideName < 1)
                continue;
            // A field is hidden either when it is the id or name itself, or when it is the number
            // field whose edit button shows the id or name.
            if ((p.hideId > 0 && (field == QLatin1String(p.id) || (field == QLatin1String(p.number) && button == QLatin1String(p.id))))
                || (p.hideName > 0 && (field == QLatin1String(p.name) || (field == QLatin1String(p.number) && button == QLatin1String(p.name)))))
                hide(components);
        }
        // A price column is recognised by its caption or by its field name.
        if (flags.price > 0 && (priceCaptions.contains(textOf(components, "caption_name")) || priceFields.contains(field)))
            hide(components);
    });
}

} // namespace kt::sessiondata::adjust
