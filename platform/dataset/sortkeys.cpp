#include "platform/dataset/sortkeys.h"
#include "platform/dataset/rowprefetch.h"
#include "platform/dataset/values.h"

#include <QHash>

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>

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

// The rank of each row's text in one key part: equal texts share a rank and
// ranks order as the texts do; nullopt when the texts are mostly distinct
// (then ranking costs more than it saves). A null text gets kNullRank.
constexpr quint32 kNullRank = std::numeric_limits<quint32>::max();

std::optional<std::vector<quint32>> textRanks(const std::vector<Record *> &rows, int field)
{
    const auto textAt = [&](size_t r) -> const QString * {
        const QVariant &v = rows[r]->values[size_t(field)];
        return values::isNull(v) ? nullptr : static_cast<const QString *>(v.constData());
    };
    QHash<QStringView, quint32> ids;
    std::vector<Part> distinct;
    std::vector<quint32> ranks(rows.size(), kNullRank);
    for (size_t r = 0; r < rows.size(); ++r) {
        prefetchRowAhead(rows, r, field);
        const QString *s = textAt(r);
        if (!s)
            continue;
        auto it = ids.find(QStringView(*s));
        if (it == ids.end()) {
            Cell c;
            c.kind = Cell::Text, c.text = reinterpret_cast<const char16_t *>(s->utf16()), c.length = qint32(s->size());
            it = ids.insert(QStringView(*s), quint32(distinct.size()));
            distinct.push_back({c, Head::of(c)});
            if (distinct.size() > rows.size() / 2 + 16)
                return std::nullopt;
        }
        ranks[r] = *it;
    }
    std::vector<quint32> byText(distinct.size());
    for (quint32 i = 0; i < byText.size(); ++i)
        byText[i] = i;
    std::sort(byText.begin(), byText.end(), [&](quint32 a, quint32 b) {
        return compareParts(FieldType::String, false, distinct[a], distinct[b]) < 0;
    });
    std::vector<quint32> rankOf(distinct.size());
    for (quint32 i = 0; i < byText.size(); ++i)
        rankOf[byText[i]] = i;
    for (quint32 &r : ranks)
        if (r != kNullRank)
            r = rankOf[r];
    return ranks;
}

// Profiled: once every part is a small integer (a text's rank, an Integer, a
// Boolean) the parts pack into one 64-bit key; sorting keys with the row's
// place as the tie-break moves 16 bytes a row instead of a whole entry, and
// gives the order a stable sort would. False when the parts do not fit.
bool sortByPackedKey(std::vector<Record *> &rows, const std::vector<FieldType> &types,
                     const std::vector<IndexKeyPart> &parts, const std::vector<std::optional<std::vector<quint32>>> &ranks)
{
    if (rows.size() >= std::numeric_limits<quint32>::max())
        return false;
    std::vector<int> bits(parts.size());
    int total = 0;
    bool readsRows = false;
    for (size_t p = 0; p < parts.size(); ++p) {
        if (ranks[p]) {
            quint32 top = 0; // codes: 0 for null, then rank + 1
            for (const quint32 r : *ranks[p])
                if (r != kNullRank)
                    top = std::max(top, r + 1);
            bits[p] = std::max(1, int(std::bit_width(top)));
        } else if (types[p] == FieldType::Integer) {
            bits[p] = 33;
            readsRows = true;
        } else if (types[p] == FieldType::Boolean) {
            bits[p] = 2;
            readsRows = true;
        } else {
            return false;
        }
        total += bits[p];
    }
    if (total > 64)
        return false;
    std::vector<std::pair<quint64, quint32>> keys(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        if (readsRows)
            prefetchRowAhead(rows, r);
        quint64 key = 0;
        for (size_t p = 0; p < parts.size(); ++p) {
            quint64 code = 0;
            if (ranks[p]) {
                const quint32 rank = (*ranks[p])[r];
                code = rank == kNullRank ? 0 : quint64(rank) + 1;
            } else {
                const QVariant &v = rows[r]->values[size_t(parts[p].field)];
                if (!values::isNull(v))
                    code = types[p] == FieldType::Integer ? quint64(quint32(as<int>(v)) ^ 0x80000000u) + 1 : (as<bool>(v) ? 2 : 1);
            }
            if (parts[p].descending)
                code = ((quint64(1) << bits[p]) - 1) - code;
            key = (key << bits[p]) | code;
        }
        keys[r] = {key, quint32(r)};
    }
    std::sort(keys.begin(), keys.end());
    std::vector<Record *> sorted(rows.size());
    for (size_t i = 0; i < keys.size(); ++i)
        sorted[i] = rows[keys[i].second];
    rows.swap(sorted);
    return true;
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
    // Profiled: with the texts' heads equal (long texts sharing their first
    // eight units, and every tie) the sort waited on each text's memory; a
    // text part that repeats is sorted by the rank of its distinct values.
    std::vector<std::optional<std::vector<quint32>>> ranks(parts.size());
    for (size_t p = 0; p < parts.size(); ++p)
        if (isTextType(types[p]) && !parts[p].caseInsensitive)
            ranks[p] = textRanks(rows, parts[p].field);
    if (sortByPackedKey(rows, types, parts, ranks))
        return;
    const auto cellAt = [&](size_t r, size_t p) {
        if (ranks[p]) {
            Cell c;
            const quint32 rank = (*ranks[p])[r];
            if (rank != kNullRank)
                c.kind = Cell::Number, c.number = rank;
            return c;
        }
        return cellOf(types[p], parts[p].caseInsensitive, rows[r]->values[size_t(parts[p].field)]);
    };
    const auto partOf = [&](size_t r, size_t p) {
        const Cell c = cellAt(r, p);
        return Part{c, Head::of(c)};
    };
    const size_t others = parts.size() > 2 ? parts.size() - 2 : 0;
    std::vector<Cell> table(rows.size() * others);
    std::vector<Entry> entries(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        prefetchRowAhead(rows, r, ranks[0] ? -1 : parts[0].field);
        entries[r] = {partOf(r, 0), parts.size() > 1 ? partOf(r, 1) : Part{}, rows[r], r * others};
        for (size_t p = 2; p < parts.size(); ++p)
            table[r * others + p - 2] = cellAt(r, p);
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
