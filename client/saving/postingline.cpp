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

QString StockKey::condition(const QString &warehouseColumn) const
{
    return QStringLiteral(" (%1=%2 and material_number=%3 and stock_mapping_number1=%4 and stock_mapping_number2=%5 and stock_mapping_number3=%6)")
        .arg(warehouseColumn)
        .arg(warehouse_number)
        .arg(material_number)
        .arg(stock_mapping_number1)
        .arg(stock_mapping_number2)
        .arg(stock_mapping_number3);
}

double roundQuantity(double value)
{
    return formula::RoundTo(value, -6);
}

} // namespace kt::saving
