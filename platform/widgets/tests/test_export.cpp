/*
 * Checks the export of grid and tree contents. exportTableOf turns a view into an ExportTable of
 * headers, typed rows and numeric flags. exportView writes that content to a file in the format
 * that exportFormatOf picks from the extension. ExportTest groups the goods by category, puts qty
 * sums in the group footers and the footer, collapses one group and writes into a temporary
 * directory. zipEntries opens the xlsx file so that its parts can be searched as text.
 */
#include "fixtures.h"
#include "zipentries.h"

#include "platform/widgets/exporttable.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/treelist.h"

#include <QTemporaryDir>
#include <QTreeView>
#include <QXmlStreamReader>

using namespace kt::widgets;
using namespace kt::widgets::testing;

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty string, which then fails the contains checks.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        makeGoods(goods);
        fillGoods(goods);
        source.setDataSet(&goods);
        grid.addColumn(QStringLiteral("code"), QStringLiteral("编码"));
        grid.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
        category = grid.addColumn(QStringLiteral("category"), QStringLiteral("类别"));
        qty = grid.addColumn(QStringLiteral("qty"), QStringLiteral("数量"));
        // Both summaries are sums: one for the footer total and one for each group footer.
        qty->setSummary(SummaryKind::Sum, SummaryKind::Sum);
        grid.setShowFooter(true);
        grid.setDataSource(&source);
        // A grouped column leaves the headers, which is why the table has three headings.
        category->setGroupIndex(0);
        // A closed group is exported all the same.
        grid.view()->collapse(grid.model()->index(1, 0));
        ASSERT_TRUE(dir.isValid());
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    TClientDataSet goods;
    TDataSource source;
    Grid grid;
    ViewColumn *category = nullptr, *qty = nullptr;
    QTemporaryDir dir;
};

TEST_F(ExportTest, TableHasEveryRowGroupAndFooter)
{
    const ExportTable table = exportTableOf(grid);
    EXPECT_EQ(table.headers, (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("数量")}));
    using Kind = ExportTable::Row::Kind;
    std::vector<Kind> kinds;
    for (const auto &row : table.rows)
        kinds.push_back(row.kind);
    // Each group gives a header row, its data rows and a footer, in category order, and one footer
    // for the whole table comes at the end.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Group, Kind::Data, Kind::Data, Kind::GroupFooter, // 五金
                                        Kind::Group, Kind::Data, Kind::Data, Kind::GroupFooter, // 电料
                                        Kind::Group, Kind::Data, Kind::GroupFooter,             // 辅料
                                        Kind::Footer}));
    EXPECT_EQ(table.rows[5].cells, (QStringList{QStringLiteral("B01"), QStringLiteral("电线"), QStringLiteral("5")}));
    // Row 7 is the second group's footer, 5 + 8 = 13; the last row holds the total 10 + 20 + 5 + 8
    // + 2 = 45.
    EXPECT_EQ(table.rows[7].cells.at(2), QStringLiteral("13"));
    EXPECT_EQ(table.rows.back().cells.at(2), QStringLiteral("45"));
    // Only the qty column is flagged numeric.
    EXPECT_EQ(table.numeric, (std::vector<bool>{false, false, true}));
}

TEST_F(ExportTest, XlsxIsAWorkbookWithTheCellTexts)
{
    QString error;
    ASSERT_TRUE(exportView(grid, file("goods.xlsx"), ExportFormat::Xlsx, &error)) << qPrintable(error);
    const QMap<QString, QByteArray> entries = zipEntries(file("goods.xlsx"));
    ASSERT_TRUE(entries.contains(QStringLiteral("xl/workbook.xml")));
    const QString strings = QString::fromUtf8(entries.value(QStringLiteral("xl/sharedStrings.xml")));
    const QString sheet = QString::fromUtf8(entries.value(QStringLiteral("xl/worksheets/sheet1.xml")));
    // A group header's text is the column caption, the group value and the row count in brackets.
    for (const char *text : {"编码", "数量", "螺丝", "开关", "类别 : 电料 (2)"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>45</v>"))) << "numbers are written as numbers";
    // Extension matching ignores case, and .xls maps to Xlsx as well.
    EXPECT_EQ(exportFormatOf(QStringLiteral("a.XLS")), ExportFormat::Xlsx);
}

TEST_F(ExportTest, TextXmlAndHtmlHoldTheRows)
{
    for (const char *name : {"goods.txt", "goods.xml", "goods.html"}) {
        const QString path = file(name);
        ASSERT_TRUE(exportView(grid, path, exportFormatOf(path))) << name;
        const QString text = readText(path);
        for (const char *expected : {"螺丝", "胶水", "类别 : 辅料 (1)"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << name << " " << expected;
    }
    // The text format separates cells with tabs and ends each row with CRLF; the grouped category
    // column is left out of the row.
    EXPECT_TRUE(readText(file("goods.txt")).contains(QStringLiteral("B02\t开关\t8\r\n")));
    EXPECT_TRUE(readText(file("goods.html")).contains(QStringLiteral("<th>名称</th>")));

    QFile xmlFile(file("goods.xml"));
    ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&xmlFile);
    int rows = 0;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("row"))
            ++rows;
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    // 3 group headers, 5 data rows, 3 group footers and 1 footer make 12 row elements.
    EXPECT_EQ(rows, 12);

    QString error;
    // The missing subdirectory makes the write fail, and an error message comes back.
    EXPECT_FALSE(exportView(grid, dir.filePath(QStringLiteral("missing/goods.txt")), ExportFormat::Text, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TreeExport, NodesComeWithTheirDepth)
{
    TClientDataSet ds;
    ds.fieldDefs() = {{QStringLiteral("id"), FieldType::Integer}, {QStringLiteral("up"), FieldType::Integer},
                      {QStringLiteral("name"), FieldType::String, 10}};
    ds.createDataSet();
    for (const auto &[id, up, name] : {std::tuple{1, 0, "根"}, std::tuple{2, 1, "枝"}, std::tuple{3, 2, "叶"}}) {
        ds.append();
        ds.fieldByName(QStringLiteral("id"))->setValue(id);
        // The root row stores a null parent instead of 0.
        ds.fieldByName(QStringLiteral("up"))->setValue(up ? QVariant(up) : QVariant());
        ds.fieldByName(QStringLiteral("name"))->setValue(QString::fromUtf8(name));
        ds.post();
    }
    TDataSource source;
    source.setDataSet(&ds);
    TreeList tree;
    tree.addColumn(QStringLiteral("name"), QStringLiteral("名称"));
    tree.setKeyField(QStringLiteral("id"));
    tree.setParentField(QStringLiteral("up"));
    tree.setDataSource(&source);
    // Collapsed nodes are still exported. level is the depth below the root, so the third node has
    // level 2.
    tree.collapseAll();
    const ExportTable table = exportTableOf(tree);
    ASSERT_EQ(table.rows.size(), 3u);
    EXPECT_EQ(table.rows[2].cells.first(), QStringLiteral("叶"));
    EXPECT_EQ(table.rows[2].level, 2);
}

} // namespace
