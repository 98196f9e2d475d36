// A client without a window for end-to-end tests with several clients:
// signs in as admin through the connection.ini of its folder, loads the
// session's data, and then serves commands from standard input, answering
// each with one line on standard output. Messages shown to the user also go
// to standard error.
//
//   stock_client FOLDER [--retry-pause MILLISECONDS]
//
//   draft receipt|issue MATERIAL WAREHOUSE QUANTITY   -> "drafted" | "-1<TAB>message"
//   draft receipt MATERIAL WAREHOUSE QUANTITY ORDER ITEM
//                                                     -> as above, the line pointing at line ITEM of order ORDER
//   save                                              -> "RESULT<TAB>ORDER_NUMBER<TAB>last message of the save"
//   receipt|issue MATERIAL WAREHOUSE QUANTITY         -> draft and save, answered as save
//   balance MATERIAL WAREHOUSE                        -> the stock quantity of the key
//   filled ORDER ITEM                                 -> what receipt lines have filled into that order line,
//                                                        the column the session's back-fill of receipts names
//   quit
//
// A receipt (211) brings goods into the warehouse, an issue (221) takes them
// out; both are dated the server's today, priced 2 a unit. Drafting first
// and saving on a separate command lets a test start the saves of several
// clients at one moment. --retry-pause shortens the pause before the last
// attempt of a refused write (a second), which would otherwise dominate a
// test that has writes refused on purpose.

#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/model/documentmodel.h"
#include "client/saving/savepipeline.h"
#include "client/sessiondata/ktdm.h"
#include "client/sessiondata/maindata.h"
#include "client/sessiondata/startuperror.h"
#include "client/sessiondata/startupload.h"
#include "client/shell/clientpaths.h"
#include "client/shell/signin.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

using kt::dataset::TClientDataSet;
using kt::model::DocumentModel;

// Keeps the last message for the answer line and shows it on standard error as the tools do.
class AnsweringPresenter : public kt::foundation::ConsoleMessagePresenter {
public:
    QString last;
    int showMessage(const QString &text, const QString &caption, int flags) override
    {
        last = text;
        return ConsoleMessagePresenter::showMessage(text, caption, flags);
    }
};

AnsweringPresenter presenter;

void answer(const QString &line)
{
    QString text = line;
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void set(TClientDataSet &ds, const QVariantMap &values)
{
    if (ds.state() == kt::dataset::DataSetState::Browse)
        ds.edit();
    for (auto it = values.begin(); it != values.end(); ++it)
        ds.fieldByName(it.key())->setValue(it.value());
    ds.post();
}

// A new receipt or issue with one line, not saved yet; nullptr when it cannot be opened.
// A receipt line with an order line (mappedOrder, mappedItem > 0) points at it.
std::unique_ptr<DocumentModel> draft(bool receipt, int material, int warehouse, double quantity, int mappedOrder = 0, int mappedItem = 0)
{
    auto d = std::make_unique<DocumentModel>();
    kt::saving::attachSaveSide(*d);
    if (d->openNew(receipt ? 211 : 221) < 0)
        return nullptr;
    const int head = d->findTableByName(QStringLiteral("head"));
    const int item = d->findTableByName(QStringLiteral("item"));
    if (head <= 0 || item <= 0)
        return nullptr;
    set(*d->aCds_Table[size_t(head)], {{QStringLiteral("order_date"), kt::data::GetDate(0)}});
    TClientDataSet &items = *d->aCds_Table[size_t(item)];
    // As the append-row action numbers a line.
    items.append();
    items.fieldByName(QStringLiteral("item_number"))->setValue(++d->aMax_item_number[size_t(item)]);
    items.fieldByName(QStringLiteral("item_index"))->setValue(++d->aMax_item_index[size_t(item)]);
    const double price = 2.0;
    set(items, {{QStringLiteral("material_number"), material},
                {receipt ? QStringLiteral("in_party_number") : QStringLiteral("out_party_number"), warehouse},
                {QStringLiteral("order_quantity"), quantity},
                {QStringLiteral("unit_number"), 1},
                {QStringLiteral("order_unit_number"), 1},
                {QStringLiteral("order_factor1"), 1.0},
                {QStringLiteral("order_factor2"), 1.0},
                {QStringLiteral("unit_price"), price},
                {QStringLiteral("total_value_er"), price * quantity}});
    if (mappedOrder > 0 && mappedItem > 0)
        set(items, {{QStringLiteral("mapping_order_number"), mappedOrder}, {QStringLiteral("mapping_item_number"), mappedItem}});
    return d;
}

// The column of im_order_item that the lines of receipts (211, table 2) fill,
// as the session loaded the back-fill definitions; empty when there is none.
QString receiptBackFillColumn(kt::sessiondata::TKTDM &dm)
{
    TClientDataSet rows;
    rows.cloneCursor(dm.kt_backfill, true);
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.fieldByName(QStringLiteral("order_type_number"))->asInteger() == 211
            && rows.fieldByName(QStringLiteral("table_number"))->asInteger() == 2
            && rows.fieldByName(QStringLiteral("backfill_table_name"))->asString().trimmed().compare(QLatin1String("im_order_item"), Qt::CaseInsensitive)
                   == 0) {
            const QString column = rows.fieldByName(QStringLiteral("backfill_field_name"))->asString().trimmed();
            // A name only: it goes into the query as it is.
            static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            return identifier.match(column).hasMatch() ? column : QString();
        }
    return {};
}

int signInAndLoad(const QString &folder, kt::sessiondata::MainData &mainData, kt::sessiondata::TKTDM &dm)
{
    kt::foundation::initSessionDefaults();
    kt::foundation::Session.work_dir = folder;
    kt::shell::setExeDir(folder);
    kt::shell::SignInContext context;
    context.connectionIni = QDir(folder).filePath(QStringLiteral("connection.ini"));
    if (kt::shell::signIn(QStringLiteral("admin"), QStringLiteral("admin"), context) != 1)
        return -1;
    kt::sessiondata::KTDM = &dm;
    kt::sessiondata::MainDataSets = &mainData;
    try {
        kt::sessiondata::loadStartupData(mainData, dm, [](int) {});
    } catch (const kt::sessiondata::StartupError &) {
        presenter.last = kt::sessiondata::StartupError::text();
        return -1;
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The save side may show its progress window.
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    bool valid = arguments.size() == 1;
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--retry-pause")) {
        const int pause = arguments.at(2).toInt(&valid);
        valid = valid && pause >= 0;
        kt::saving::retryPause() = [pause](int) { QThread::msleep(ulong(pause)); };
    }
    if (!valid) {
        std::fprintf(stderr, "usage: stock_client FOLDER [--retry-pause MILLISECONDS]\n");
        return 2;
    }
    kt::foundation::setMessagePresenter(&presenter);
    kt::sessiondata::MainData mainData;
    kt::sessiondata::TKTDM dm;
    if (signInAndLoad(arguments.at(0), mainData, dm) != 1) {
        answer(QStringLiteral("failed\t") + oneLine(presenter.last));
        return 1;
    }
    answer(QStringLiteral("ready"));

    std::unique_ptr<DocumentModel> pending;
    auto save = [&] {
        if (!pending)
            return answer(QStringLiteral("-1\t0\tnothing drafted"));
        presenter.last.clear();
        const int result = kt::saving::saveData(*pending);
        answer(QStringLiteral("%1\t%2\t%3").arg(result).arg(pending->iOrder_number).arg(oneLine(presenter.last)));
        pending.reset();
    };
    std::string input;
    while (std::getline(std::cin, input)) {
        const QStringList words = QString::fromUtf8(input.c_str()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.value(0);
        if (command == QLatin1String("quit"))
            break;
        if (command == QLatin1String("save")) {
            save();
            continue;
        }
        if (command == QLatin1String("balance") && words.size() == 3) {
            answer(
                kt::data::GetString(QStringLiteral("select coalesce(sum(quantity),0) from im_warehouse_stock where material_number=%1 and "
                                                   "warehouse_number=%2")
                                        .arg(words.at(1).toInt())
                                        .arg(words.at(2).toInt())));
            continue;
        }
        if (command == QLatin1String("filled") && words.size() == 3) {
            const QString column = receiptBackFillColumn(dm);
            if (column.isEmpty()) {
                answer(QStringLiteral("-1\tno back-fill of receipt lines into im_order_item"));
                continue;
            }
            answer(kt::data::GetString(QStringLiteral("select coalesce(%1,0) from im_order_item where order_number=%2 and item_number=%3")
                                           .arg(column)
                                           .arg(words.at(1).toInt())
                                           .arg(words.at(2).toInt())));
            continue;
        }
        const bool drafting = command == QLatin1String("draft");
        const QStringList operands = drafting ? words.mid(1) : words;
        const QString kind = operands.value(0);
        const bool mapped = operands.size() == 6 && kind == QLatin1String("receipt");
        if ((operands.size() != 4 && !mapped) || (kind != QLatin1String("receipt") && kind != QLatin1String("issue"))) {
            answer(QStringLiteral("-1\tunknown command: ") + oneLine(QString::fromUtf8(input.c_str())));
            continue;
        }
        presenter.last.clear();
        pending = draft(kind == QLatin1String("receipt"), operands.at(1).toInt(), operands.at(2).toInt(), operands.at(3).toDouble(),
                        mapped ? operands.at(4).toInt() : 0, mapped ? operands.at(5).toInt() : 0);
        if (!pending) {
            answer(QStringLiteral("-1\t") + oneLine(presenter.last));
            continue;
        }
        if (drafting)
            answer(QStringLiteral("drafted"));
        else
            save();
    }
    pending.reset();
    kt::sessiondata::KTDM = nullptr;
    kt::sessiondata::MainDataSets = nullptr;
    kt::foundation::setMessagePresenter(nullptr);
    return 0;
}
