// One database that serves several enterprises: each numbers its own
// documents, so two enterprises hold documents of the same numbers, and
// neither sees, saves over, books stock on or matches FIFO against the
// other's.

#include "stockfixture.h"

#include "client/shell/enterpriseregistration.h"
#include "client/shell/signin.h"

using namespace kt;
using namespace kt::saving::testing;

namespace {

const QString kEmail = QStringLiteral("chen@second.example.com");
const QString kPassword = QStringLiteral("second-pw");

class Enterprises : public StockFixture {
protected:
    schema::Tenancy tenancy() const override { return schema::Tenancy::Enterprises; }

    void SetUp() override
    {
        StockFixture::SetUp();
        if (HasFatalFailure())
            return;
        shell::EnterpriseApplication a;
        a.enterpriseName = QStringLiteral("第二企业");
        a.email = kEmail;
        a.name = QStringLiteral("陈");
        a.password = a.password2 = kPassword;
        ASSERT_EQ(shell::registerEnterprise(a, QStringLiteral("新企业注册")), 2) << messages().toStdString();
        // The second enterprise keeps materials and warehouses of its own, with the first one's numbers.
        copyRows(QStringLiteral("dd_material_master"), 1, 2);
        copyRows(QStringLiteral("dd_party"), 1, 2);
    }

    void copyRows(const QString &table, int from, int to)
    {
        dataset::TClientDataSet structure;
        ASSERT_EQ(data::GetData(structure, QStringLiteral("select * from dbo.%1 where 1=0").arg(table)), 1);
        QStringList columns, values;
        for (int i = 0; i < structure.fieldCount(); ++i) {
            const QString name = structure.field(i)->fieldName();
            columns << name;
            values << (name.compare(QLatin1String("enterprise_number"), Qt::CaseInsensitive) == 0 ? QString::number(to) : name);
        }
        sql(QStringLiteral("insert into %1 (%2) select %3 from %1 where enterprise_number=%4")
                .arg(table, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
                .arg(from));
    }

    // Signs in as the enterprise's user; the documents are saved through the recording back-end again.
    void enter(int enterprise)
    {
        shell::SignInContext context;
        context.web = true;
        context.connectionIni = dir.filePath(QStringLiteral("connection.ini"));
        ASSERT_EQ(enterprise == 1 ? shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context)
                                  : shell::signIn(kEmail, kPassword, context),
                  1)
            << messages().toStdString();
        ASSERT_EQ(Session().enterprise_number, enterprise);
        Session().da[0] = saving;
    }

    // The quantities of a saved document's lines, as its window shows them.
    QStringList lineQuantities(int type, int number)
    {
        DocumentModel *d = openExisting(type, number);
        EXPECT_TRUE(d) << messages().toStdString();
        QStringList out;
        if (!d)
            return out;
        TClientDataSet &items = table(*d, "item");
        for (items.first(); !items.eof(); items.next())
            out << items.fieldByName(QStringLiteral("order_quantity"))->asString();
        return out;
    }
};

} // namespace

TEST_F(Enterprises, DocumentsWithTheSameNumbersStayApartInListsSavesStockAndFifo)
{
    // Enterprise 1: a receipt of 10 and an issue of 4.
    const int receipt = post(kReceipt, today, {{1, 10, 1}});
    ASSERT_GT(receipt, 0) << messages().toStdString();
    const int issue = post(kIssue, today, {{1, 4, 0, 1}});
    ASSERT_GT(issue, 0) << messages().toStdString();
    const QStringList firstOrders = rows(QStringLiteral("select order_number from im_order_head order by order_number"));

    // Enterprise 2 counts from its own start: receipts of 5 until the number
    // of enterprise 1's receipt comes up (that one of 7), then an issue of 3.
    enter(2);
    QStringList secondOrders;
    int number = 0;
    double received = 0;
    while (number < receipt) {
        const double quantity = number + 1 == receipt ? 7 : 5;
        number = post(kReceipt, today, {{1, quantity, 1}});
        ASSERT_GT(number, 0) << messages().toStdString();
        secondOrders << QString::number(number);
        received += quantity;
    }
    ASSERT_EQ(number, receipt) << "each enterprise numbers its own documents";
    ASSERT_EQ(post(kIssue, today, {{1, 3, 0, 1}}), issue) << messages().toStdString();
    secondOrders << QString::number(issue);

    // Lists, documents, stock and FIFO of enterprise 2 are its own.
    EXPECT_EQ(rows(QStringLiteral("select order_number from im_order_head order by order_number")), secondOrders);
    EXPECT_EQ(lineQuantities(kReceipt, receipt), QStringList{QStringLiteral("7")});
    EXPECT_EQ(balance(1, 1), received - 3);
    EXPECT_EQ(matches(1).size(), 1) << matches(1).join(' ').toStdString();
    EXPECT_EQ(fifoDifferences(), 0);

    // A save of enterprise 2's receipt changes only that receipt.
    DocumentModel *second = openExisting(kReceipt, receipt);
    ASSERT_TRUE(second);
    ASSERT_EQ(editLine(*second, 1, {{QStringLiteral("order_quantity"), 8.0}, {QStringLiteral("total_value_er"), 16.0}}), 1) << messages().toStdString();
    EXPECT_EQ(balance(1, 1), received + 1 - 3);

    // Enterprise 1 finds its documents, balance and matches as it left them.
    enter(1);
    EXPECT_EQ(rows(QStringLiteral("select order_number from im_order_head order by order_number")), firstOrders);
    EXPECT_EQ(lineQuantities(kReceipt, receipt), QStringList{QStringLiteral("10")});
    EXPECT_EQ(balance(1, 1), 6);
    EXPECT_EQ(matches(1), QStringList{QStringLiteral("%1/1<-%2/1:4").arg(issue).arg(receipt)});
    EXPECT_EQ(fifoDifferences(), 0);

    // Both documents of each number are there, one per enterprise.
    EXPECT_EQ(rows(QStringLiteral("select enterprise_number, order_quantity from dbo.im_order_item where order_number=%1 order by enterprise_number")
                       .arg(receipt)),
              (QStringList{QStringLiteral("1|10"), QStringLiteral("2|8")}));
}
