#include "database/metadatasource.h"
#include "database/systemdatabase.h"
#include "platform/db/connection.h"
#include "platform/db/connectionpool.h"
#include "platform/db/transaction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kt::schema;

namespace {

const char *kSource = R"(# a document type with one table and a formula
defaults:
  order_type_number: 901
  company_number: 1

fm_order_type:
  order_type_name: 测试单据
  master_field_name: order_number
  formula_after_load_data: |
    XSetValue('head', 'memo', 'a');

    result := 1;
  f_stock: 0

fm_order_table:
  table_number: 1
  table_name: im_order_head
  select_sql: "select * from im_order_head as a where 1=1 [search_condition] "
  save_sql: ~
)";

QString errorOf(const QString &text)
{
    try {
        parseMetadataSource(Schema::system(), {QStringLiteral("t.ktm"), text});
    } catch (const SchemaError &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

TEST(MetadataSource, RowsDefaultsBlocksQuotesAndNulls)
{
    const QList<SourceRow> rows = parseMetadataSource(Schema::system(), {QStringLiteral("t.ktm"), QString::fromUtf8(kSource)});
    ASSERT_EQ(rows.size(), 2);
    auto value = [&](int row, const char *column) {
        for (const auto &v : rows[row].values)
            if (v.first.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return v.second;
        return QVariant(QStringLiteral("<absent>"));
    };
    EXPECT_EQ(rows[0].table, QStringLiteral("fm_order_type"));
    EXPECT_EQ(value(0, "order_type_number"), QVariant(901));
    EXPECT_EQ(value(0, "formula_after_load_data"), QVariant(QStringLiteral("XSetValue('head', 'memo', 'a');\n\nresult := 1;")));
    EXPECT_EQ(value(1, "company_number"), QVariant(QStringLiteral("<absent>"))) << "defaults apply only to tables with the column";
    EXPECT_EQ(value(1, "order_type_number"), QVariant(901));
    EXPECT_EQ(value(1, "select_sql"), QVariant(QStringLiteral("select * from im_order_head as a where 1=1 [search_condition] ")));
    EXPECT_FALSE(value(1, "save_sql").isValid());
}

TEST(MetadataSource, MistakesNameTheirLine)
{
    const struct {
        const char *text;
        const char *error;
    } cases[] = {
        {"fm_nothing:\n  a: 1\n", "t.ktm:1: unknown table fm_nothing"},
        {"fm_order_type:\n  no_such_column: 1\n", "t.ktm:2: table fm_order_type has no column no_such_column"},
        {"fm_order_type:\n  order_type_number: x1\n", "t.ktm:2: order_type_number takes a whole number"},
        {"  order_type_number: 1\n", "t.ktm:1: a column before any table"},
        {"fm_order_type:\n  order_type_number: 1\n  order_type_number: 2\n", "t.ktm:3: column order_type_number is given twice"},
        {"fm_order_type: x\n", "t.ktm:1: a table line takes no value"},
        {"fm_icon:\n  icon_image_png: notbase64\n", "t.ktm:2: icon_image_png takes base64"},
        {"fm_order_type:\n  = 3\n", "t.ktm:2: expected"},
        {"fm_main_image:\n  main_image32: file:images/none.png\n", "t.ktm:2: main_image32 refers to images/none.png, which does not exist"},
        {"fm_main_image:\n  main_image32: file:../secret.png\n", "t.ktm:2: '../secret.png' is not a file beside the source"},
        {"fm_main_image:\n  main_image32: file:/etc/passwd\n", "t.ktm:2: '/etc/passwd' is not a file beside the source"},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(errorOf(QString::fromUtf8(c.text)).startsWith(QString::fromUtf8(c.error)))
            << c.text << " gave " << errorOf(QString::fromUtf8(c.text)).toStdString();
}

TEST(MetadataSource, PicturesComeFromFilesBesideTheSource)
{
    const QByteArray picture("\x89PNG\r\n\x1a\n-picture", 16);
    QStringList asked;
    const MetadataFileReader files = [&](const QString &path) -> std::optional<QByteArray> {
        asked << path;
        return path == QLatin1String("metadata/images/a.png") ? std::optional<QByteArray>(picture) : std::nullopt;
    };
    const QString text = QStringLiteral("fm_main_image:\n  main_image_number: 1\n  file_ext: file:images/a.png\n"
                                        "  main_image32: file:images/a.png\n  main_image48: file:./images/../images/a.png\n");
    const QList<SourceRow> rows = parseMetadataSource(Schema::system(), {QStringLiteral("metadata/05_menu.ktm"), text}, files);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].values.at(1).second, QVariant(QStringLiteral("file:images/a.png"))) << "a text column keeps the words";
    EXPECT_EQ(rows[0].values.at(2).second, QVariant(picture));
    EXPECT_EQ(rows[0].values.at(3).second, QVariant(picture));
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("metadata/images/a.png")));
}

TEST(MetadataSource, TheShippedMenuPicturesAreCompiledIn)
{
    for (const char *name : {"metadata/images/custom-32.png", "metadata/images/file-other-72.png"}) {
        const std::optional<QByteArray> png = readEmbeddedMetadataFile(QLatin1String(name));
        ASSERT_TRUE(png) << name;
        EXPECT_TRUE(png->startsWith("\x89PNG")) << name;
    }
    EXPECT_FALSE(readEmbeddedMetadataFile(QStringLiteral("metadata/images/none.png")));
}

TEST(MetadataSource, RowsLoadIntoADatabase)
{
    QTemporaryDir dir;
    kt::db::ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("m.fdb"));
    createSystemDatabase(params, QStringLiteral("admin"));
    auto c = kt::db::Connection::open(params);
    {
        auto t = c->begin();
        loadMetadataRows(*t, parseMetadataSource(Schema::system(), {QStringLiteral("t.ktm"), QString::fromUtf8(kSource)}));
        t->commit();
    }
    auto t = c->begin();
    const auto rows = t->query(QStringLiteral("select order_type_name, formula_after_load_data from fm_order_type where order_type_number = 901")).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toString(), QStringLiteral("测试单据"));
    EXPECT_TRUE(rows[0][1].toString().contains(QStringLiteral("result := 1;")));
    t->rollback();
    c.reset();
    kt::db::ConnectionPool::closeIdle();
}
