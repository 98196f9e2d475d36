#include "platform/dataset/sortkeys.h"
#include "platform/dataset/values.h"

#include <algorithm>

namespace kt::dataset {

namespace {

// One key part of one row, taken out of the row before sorting.
struct Cell {
    enum Kind : quint8 { Null, Number, Real, Text, Other };
    union {
        qint64 number;
        double real;
        const char16_t *text;
        const QVariant *other;
    };
    qint32 length = 0; // Text: its length in UTF-16 units
    Kind kind = Null;
};

template <typename T> int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// As QString::compare, case-sensitive: UTF-16 units, then the length.
int compareText(const char16_t *a, qint32 an, const char16_t *b, qint32 bn)
{
    const qint32 n = std::min(an, bn);
    for (qint32 i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return order(an, bn);
}

template <typename T> const T &as(const QVariant &v)
{
    return *static_cast<const T *>(v.constData());
}

Cell cellOf(FieldType type, bool caseInsensitive, const QVariant &v)
{
    Cell c;
    if (values::isNull(v))
        return c;
    switch (type) {
    case FieldType::Integer: c.kind = Cell::Number, c.number = as<int>(v); break;
    case FieldType::LargeInt:
    case FieldType::Currency:
    case FieldType::DateTime: c.kind = Cell::Number, c.number = as<qlonglong>(v); break;
    case FieldType::Boolean: c.kind = Cell::Number, c.number = as<bool>(v) ? 1 : 0; break;
    case FieldType::Date: c.kind = Cell::Number, c.number = as<QDate>(v).toJulianDay(); break;
    case FieldType::Float: c.kind = Cell::Real, c.real = as<double>(v); break;
    case FieldType::String:
    case FieldType::Memo:
        if (!caseInsensitive) {
            const QString &s = as<QString>(v);
            c.kind = Cell::Text, c.text = reinterpret_cast<const char16_t *>(s.utf16()), c.length = qint32(s.size());
            break;
        }
        [[fallthrough]];
    default: c.kind = Cell::Other, c.other = &v; break;
    }
    return c;
}

int compareCells(FieldType type, bool caseInsensitive, const Cell &a, const Cell &b)
{
    if (a.kind == Cell::Null || b.kind == Cell::Null)
        return a.kind == b.kind ? 0 : (a.kind == Cell::Null ? -1 : 1);
    switch (a.kind) {
    case Cell::Number: return order(a.number, b.number);
    case Cell::Real: return order(a.real, b.real);
    case Cell::Text: return compareText(a.text, a.length, b.text, b.length);
    default: return values::compareStored(type, *a.other, *b.other, caseInsensitive);
    }
}

// Eight UTF-16 units packed so that comparing the numbers compares the units
// in order; shorter text is padded with zeros.
struct Head {
    quint64 units[2] = {0, 0};

    static Head of(const Cell &c)
    {
        Head h;
        if (c.kind == Cell::Text)
            for (qint32 i = 0; i < std::min<qint32>(c.length, 8); ++i)
                h.units[i / 4] |= quint64(c.text[i]) << (16 * (3 - i % 4));
        return h;
    }
};

// A key part with the head of its text: most comparisons need not read the text.
struct Part {
    Cell cell;
    Head head;
};

int compareParts(FieldType type, bool caseInsensitive, const Part &a, const Part &b)
{
    if (a.cell.kind == Cell::Text && b.cell.kind == Cell::Text) {
        if (a.head.units[0] != b.head.units[0])
            return a.head.units[0] < b.head.units[0] ? -1 : 1;
        if (a.head.units[1] != b.head.units[1])
            return a.head.units[1] < b.head.units[1] ? -1 : 1;
        if (a.cell.length <= 8 && b.cell.length <= 8) // the heads hold both texts whole
            return order(a.cell.length, b.cell.length);
    }
    return compareCells(type, caseInsensitive, a.cell, b.cell);
}

// A row in the sort: its first two key parts at hand, any others in a table.
struct Entry {
    Part first;
    Part second;
    Record *row;
    size_t at; // the row's place in the table of the other parts
};

} // namespace

void sortByKey(std::vector<Record *> &rows, const FieldDefs &fields, const std::vector<IndexKeyPart> &parts)
{
    if (parts.empty() || rows.size() < 2)
        return;
    // Comparing through each row's values (record, value list, QVariant, text)
    // took 93% of a sort: the key parts are taken out of the rows first.
    std::vector<FieldType> types;
    for (const IndexKeyPart &p : parts)
        types.push_back(fields.at(p.field).type);
    const auto partOf = [&](const RowValues &values, size_t p) {
        const Cell c = cellOf(types[p], parts[p].caseInsensitive, values[size_t(parts[p].field)]);
        return Part{c, Head::of(c)};
    };
    const size_t others = parts.size() > 2 ? parts.size() - 2 : 0;
    std::vector<Cell> table(rows.size() * others);
    std::vector<Entry> entries(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowValues &values = rows[r]->values;
        entries[r] = {partOf(values, 0), parts.size() > 1 ? partOf(values, 1) : Part{}, rows[r], r * others};
        for (size_t p = 2; p < parts.size(); ++p)
            table[r * others + p - 2] = cellOf(types[p], parts[p].caseInsensitive, values[size_t(parts[p].field)]);
    }
    const auto directed = [&](size_t p, int c) { return parts[p].descending ? -c : c; };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) {
        int c = directed(0, compareParts(types[0], parts[0].caseInsensitive, a.first, b.first));
        if (c == 0 && parts.size() > 1)
            c = directed(1, compareParts(types[1], parts[1].caseInsensitive, a.second, b.second));
        for (size_t p = 2; c == 0 && p < parts.size(); ++p)
            c = directed(p, compareCells(types[p], parts[p].caseInsensitive, table[a.at + p - 2], table[b.at + p - 2]));
        return c < 0;
    });
    for (size_t r = 0; r < rows.size(); ++r)
        rows[r] = entries[r].row;
}

} // namespace kt::dataset
