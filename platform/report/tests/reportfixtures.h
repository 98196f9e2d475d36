#pragma once

// Builders of small templates and datasets, and readers of what a prepared
// report or a written file holds, for the report engine's tests.

#include "platform/report/preparedreport.h"
#include "platform/report/reportdata.h"
#include "platform/report/reportengine.h"
#include "platform/report/reportmodel.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace kt::report::testing {

inline ReportObject textObject(const QString &name, const QRectF &rect, const QString &text,
                               const std::function<void(ReportObject &)> &tweak = {})
{
    ReportObject object;
    object.name = name;
    object.rect = rect;
    object.text = text;
    if (tweak)
        tweak(object);
    return object;
}


// A band holding one text across the page's width.
inline Band textBand(BandKind kind, const QString &name, double height, const QString &text, const QString &dataset = {})
{
    return makeBand(kind, name, height, {textObject(name + QStringLiteral("Text"), QRectF(0, 0, 190, height), text)}, dataset);
}

inline ReportTemplate reportOf(std::vector<Band> bands)
{
    ReportTemplate report;
    report.name = QStringLiteral("测试报表");
    report.bands = std::move(bands);
    return report;
}

inline std::shared_ptr<TableDataset> table(const QString &name, const QStringList &fields, std::vector<QVariantList> rows = {})
{
    return std::make_shared<TableDataset>(name, fields, std::move(rows));
}

// The texts of a page from top to bottom, left to right.
inline QStringList pageTexts(const PreparedPage &page)
{
    std::vector<const PreparedItem *> items;
    for (const PreparedItem &item : page.items)
        if (item.kind == ObjectKind::Text)
            items.push_back(&item);
    std::stable_sort(items.begin(), items.end(), [](const PreparedItem *a, const PreparedItem *b) {
        return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
    });
    QStringList texts;
    for (const PreparedItem *item : items)
        texts.append(item->text);
    return texts;
}

inline QStringList allTexts(const PreparedReport &report)
{
    QStringList texts;
    for (const PreparedPage &page : report.pages)
        texts += pageTexts(page);
    return texts;
}

inline const PreparedItem *findItem(const PreparedPage &page, const QString &objectName)
{
    for (const PreparedItem &item : page.items)
        if (item.objectName == objectName)
            return &item;
    return nullptr;
}

inline PreparedReport prepared(ReportEngine &engine, const ReportTemplate &report)
{
    QString error;
    auto result = engine.prepare(report, &error);
    EXPECT_TRUE(result.has_value()) << error.toStdString();
    return result ? std::move(*result) : PreparedReport();
}

// The text of a PDF file, one entry per page, as pdftotext reads it.
inline QStringList pdfPages(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar(u'\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A text without its blanks: pdftotext leaves out those between Chinese
// characters and digits, wherever they were drawn.
inline QString squeezed(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

} // namespace kt::report::testing
