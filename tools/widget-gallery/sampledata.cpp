/*
 * Builds the gallery's in-memory data sets: units, the sales-order lines and a department tree.
 * Each make function defines the fields, creates the data set, then appends, sets and posts one
 * record at a time through the set helper. SampleData's constructor runs the three builders,
 * merges each change log and moves each cursor to the first record, and only then binds the data
 * sources. samplePicture draws the small PNGs stored in the lines' picture field.
 */
#include "sampledata.h"

#include <QBuffer>
#include <QDate>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

using namespace kt::dataset;

namespace {

// Sets a field by name; a null QVariant leaves the field empty, as used for urgent and the root
// parent_id.
void set(TClientDataSet &ds, const char *field, const QVariant &value)
{
    ds.fieldByName(QString::fromLatin1(field))->setValue(value);
}

void makeUnits(TClientDataSet &ds)
{
    ds.fieldDefs() = {{QStringLiteral("unit_id"), FieldType::Integer}, {QStringLiteral("unit_name"), FieldType::String, 10}};
    ds.createDataSet();
    // Unit ids run from 1 to 5 in this order, the range used by the goods table's unit values.
    const QStringList names{QStringLiteral("个"), QStringLiteral("米"), QStringLiteral("只"), QStringLiteral("箱"), QStringLiteral("千克")};
    for (int i = 0; i < names.size(); ++i) {
        ds.append();
        set(ds, "unit_id", i + 1);
        set(ds, "unit_name", names.at(i));
        ds.post();
    }
}

void makeLines(TClientDataSet &ds)
{
    ds.fieldDefs() = {
        {QStringLiteral("item_index"), FieldType::Integer},
        {QStringLiteral("code"), FieldType::String, 10},
        {QStringLiteral("name"), FieldType::String, 30},
        {QStringLiteral("category"), FieldType::String, 10},
        {QStringLiteral("unit_id"), FieldType::Integer},
        {QStringLiteral("qty"), FieldType::Float},
        {QStringLiteral("price"), FieldType::Currency},
        {QStringLiteral("amount"), FieldType::Currency},
        {QStringLiteral("delivery"), FieldType::Date},
        {QStringLiteral("urgent"), FieldType::Integer},
        {QStringLiteral("progress"), FieldType::Integer},
        {QStringLiteral("colour"), FieldType::String, 10},
        {QStringLiteral("supplier"), FieldType::String, 30},
        {QStringLiteral("password"), FieldType::String, 20},
        {QStringLiteral("note"), FieldType::Memo},
        {QStringLiteral("made_at"), FieldType::DateTime},
        {QStringLiteral("picture"), FieldType::Blob},
    };
    ds.createDataSet();
    struct Goods {
        const char *name;
        const char *category;
        int unit;
        double price;
    };
    const Goods goods[] = {{"六角螺栓 M8", "五金", 1, 0.35},  {"不锈钢垫圈", "五金", 1, 0.08},   {"铜芯电线 2.5", "电料", 2, 3.2},
                           {"空气开关 32A", "电料", 3, 46.0}, {"LED 灯管", "电料", 3, 18.5},      {"密封胶", "辅料", 3, 12.0},
                           {"纸箱 60×40", "包装", 4, 4.6},   {"打包带", "包装", 5, 9.8},          {"轴承 6204", "五金", 1, 7.5},
                           {"扎带 200mm", "辅料", 4, 15.0}};
    const char *suppliers[] = {"宏达五金", "光明电器", "新华包装"};
    const char *colours[] = {"", "", "red", "", "green", "", "yellow", "", "", "blue"};
    for (int i = 0; i < 24; ++i) {
        const Goods &g = goods[i % 10];
        ds.append();
        // Quantities range from 5 to 94: i = 3 gives 111 % 90 + 5 = 26, and with that item's price
        // 46.0 an amount of 1196.
        const double qty = double((i * 37) % 90 + 5);
        set(ds, "item_index", i + 1);
        set(ds, "code", QStringLiteral("G%1").arg(101 + i % 10));
        set(ds, "name", QString::fromUtf8(g.name));
        set(ds, "category", QString::fromUtf8(g.category));
        set(ds, "unit_id", g.unit);
        set(ds, "qty", qty);
        set(ds, "price", g.price);
        set(ds, "amount", qty * g.price);
        set(ds, "delivery", QDate(2024, 6, 1).addDays(i * 3));
        set(ds, "urgent", i % 4 == 0 ? QVariant(1) : i % 4 == 1 ? QVariant(0) : QVariant());
        set(ds, "progress", (i * 23) % 101);
        set(ds, "colour", QString::fromLatin1(colours[i % 10]));
        set(ds, "supplier", QString::fromUtf8(suppliers[i % 3]));
        set(ds, "password", QStringLiteral("secret%1").arg(i));
        set(ds, "note", QStringLiteral("第 %1 行备注：按合同交货，\n包装需防潮。").arg(i + 1));
        set(ds, "made_at", QDateTime(QDate(2024, 5, 20).addDays(i), QTime(9 + i % 8, 30)));
        // One line in five gets a picture (i = 0, 5, 10, 15, 20), captioned with the first two
        // characters of the name; the hue steps 40 degrees, so i = 10 gives 400 % 360 = 40.
        if (i % 5 == 0)
            set(ds, "picture", samplePicture(QString::fromUtf8(g.name).left(2), QColor::fromHsv((i * 40) % 360, 120, 230)));
        ds.post();
    }
}

void makeDepartments(TClientDataSet &ds)
{
    ds.fieldDefs() = {{QStringLiteral("dept_id"), FieldType::Integer},
                      {QStringLiteral("parent_id"), FieldType::Integer},
                      {QStringLiteral("dept_name"), FieldType::String, 20},
                      {QStringLiteral("manager"), FieldType::String, 10},
                      {QStringLiteral("staff"), FieldType::Integer},
                      {QStringLiteral("budget"), FieldType::Currency}};
    ds.createDataSet();
    struct Dept {
        int id, parent;
        const char *name, *manager;
        int staff;
        double budget;
    };
    // Department 1 is the root; parent 0 is written as an empty parent_id rather than as 0.
    const Dept depts[] = {{1, 0, "青禾集团", "王总", 6, 500000},    {2, 1, "销售中心", "李明", 4, 120000},
                          {3, 2, "华东销售部", "赵强", 12, 80000}, {4, 2, "华南销售部", "钱芳", 9, 60000},
                          {5, 1, "生产中心", "孙伟", 5, 200000},   {6, 5, "一车间", "周杰", 36, 90000},
                          {7, 5, "二车间", "吴磊", 28, 75000},     {8, 5, "质检部", "郑洁", 7, 30000},
                          {9, 1, "财务部", "冯静", 6, 40000}};
    for (const Dept &d : depts) {
        ds.append();
        set(ds, "dept_id", d.id);
        set(ds, "parent_id", d.parent ? QVariant(d.parent) : QVariant());
        set(ds, "dept_name", QString::fromUtf8(d.name));
        set(ds, "manager", QString::fromUtf8(d.manager));
        set(ds, "staff", d.staff);
        set(ds, "budget", d.budget);
        ds.post();
    }
}

} // namespace

QByteArray samplePicture(const QString &text, const QColor &color)
{
    QImage image(96, 72, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 96, 72);
    gradient.setColorAt(0, color.lighter(130));
    gradient.setColorAt(1, color.darker(130));
    // The gradient fill covers every pixel, so the image's unset contents never show.
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Noto Sans CJK SC"), 16, QFont::Bold);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    // Painting is ended before the image is saved, so the saved PNG holds the finished drawing.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

SampleData::SampleData()
{
    makeUnits(units);
    makeLines(lines);
    makeDepartments(departments);
    // The change logs are merged after all records are built and before any source is bound; the
    // status bar reports changeCount of the lines.
    for (TClientDataSet *ds : {&units, &lines, &departments}) {
        ds->mergeChangeLog();
        ds->first();
    }
    linesSource.setDataSet(&lines);
    unitsSource.setDataSet(&units);
    departmentsSource.setDataSet(&departments);
}
