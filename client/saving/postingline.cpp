/*
 * Reads the stock fields of a document row into a PostingLine or a StockKey, and turns sets of
 * keys into one SQL condition. sameMovement tells whether an old and a new line move the same
 * stock. StockKey::inSide and outSide give the balance on the receiving and on the issuing
 * warehouse of a line. roundQuantity keeps quantities at 6 decimals.
 */
#include "client/saving/postingline.h"

#include "client/formula/formulafunctions.h"

namespace kt::saving {

using model::floatField;
using model::intField;

PostingLine PostingLine::of(const dataset::TClientDataSet &row)
{
    PostingLine line;
    line.in_party_number = intField(row, "in_party_number");
    line.out_party_number = intField(row, "out_party_number");
    line.material_number = intField(row, "material_number");
    line.stock_mapping_number1 = intField(row, "stock_mapping_number1");
    line.stock_mapping_number2 = intField(row, "stock_mapping_number2");
    line.stock_mapping_number3 = intField(row, "stock_mapping_number3");
    line.quantity = floatField(row, "quantity");
    line.item_number = intField(row, "item_number");
    return line;
}

// item_number is left out, so a line that only moved within the document counts as the same
// movement; quantities are compared exactly.
bool PostingLine::sameMovement(const PostingLine &o) const
{
    return in_party_number == o.in_party_number && out_party_number == o.out_party_number && material_number == o.material_number
           && stock_mapping_number1 == o.stock_mapping_number1 && stock_mapping_number2 == o.stock_mapping_number2
           && stock_mapping_number3 == o.stock_mapping_number3 && quantity == o.quantity;
}

StockKey StockKey::of(const dataset::TClientDataSet &row)
{
    return {intField(row, "warehouse_number"), intField(row, "material_number"), intField(row, "stock_mapping_number1"),
            intField(row, "stock_mapping_number2"), intField(row, "stock_mapping_number3")};
}

StockKey StockKey::inSide(const PostingLine &l)
{
    return {l.in_party_number, l.material_number, l.stock_mapping_number1, l.stock_mapping_number2, l.stock_mapping_number3};
}

StockKey StockKey::outSide(const PostingLine &l)
{
    return {l.out_party_number, l.material_number, l.stock_mapping_number1, l.stock_mapping_number2, l.stock_mapping_number3};
}

QVariantList StockKey::values() const
{
    return {warehouse_number, material_number, stock_mapping_number1, stock_mapping_number2, stock_mapping_number3};
}

// Example: keys for warehouse 1 with materials 10 and 11, and for warehouse 2 with material 10,
// all dimensions 0, give two groups: " (...=1 ... material_number in (10,11))" or " (...=2 ...
// material_number in (10))". Groups keep first-seen order, repeated materials are listed once, and
// no keys give an empty string.
QString keyCondition(const std::vector<StockKey> &keys, const QString &warehouseColumn)
{
    // Keys that differ only in the material share one condition.
    std::vector<StockKey> groups;
    QHash<StockKey, QStringList> materials;
    for (const StockKey &k : keys) {
        // The material is zeroed so that keys differing only there fall into one group.
        const StockKey group{k.warehouse_number, 0, k.stock_mapping_number1, k.stock_mapping_number2, k.stock_mapping_number3};
        auto it = materials.find(group);
        if (it == materials.end()) {
            groups.push_back(group);
            it = materials.insert(group, {});
        }
        const QString material = QString::number(k.material_number);
        if (!it->contains(material))
            *it << material;
    }
    QStringList parts;
    for (const StockKey &g : groups)
        parts << QStringLiteral(" (%1=%2 and stock_mapping_number1=%3 and stock_mapping_number2=%4 and stock_mapping_number3=%5 and material_number in (%6))")
                     .arg(warehouseColumn)
                     .arg(g.warehouse_number)
                     .arg(g.stock_mapping_number1)
                     .arg(g.stock_mapping_number2)
                     .arg(g.stock_mapping_number3)
                     .arg(materials.value(g).join(QLatin1Char(',')));
    return parts.join(QStringLiteral(" or "));
}

double roundQuantity(double value)
{
    return formula::RoundTo(value, -6);
}

} // namespace kt::saving
