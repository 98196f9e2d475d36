// Takes pictures of the client's screens for the documentation: the sign-in
// dialog, the main window with its menu page at two screen sizes, the
// purchase order as a new and as an existing document, a new order saved and
// verified, the order list with it beside, the search of a material typed
// into an order line with its matches and without any, and a day in stock
// (a goods receipt, a sales issue and a transfer saved, the stock balances,
// the FIFO ledger and the data maintenance window), a verified order printed
// (the preview, page 1 of its PDF and the template designer), on a fresh
// database of the starter company; and the sign-in and registration dialogs
// of a database that serves several enterprises, filled in. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen kt-screenshots OUTPUT_FOLDER

#include "client/data/dahelpers.h"
#include "client/document/filedialogs.h"
#include "client/document/ktorder.h"
#include "client/document/openers.h"
#include "client/saving/savepipeline.h"
#include "client/shell/windowopeners.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/shell/clientpaths.h"
#include "client/sessiondata/ktdm.h"
#include "client/shell/enterprisereg.h"
#include "client/shell/loginform.h"
#include "client/shell/loginform_web.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "platform/widgets/celldelegate.h"
#include "platform/widgets/grid.h"
#include "platform/widgets/valueeditor.h"
#include "platform/report/reportdesigner.h"
#include "platform/report/reportpreview.h"
#include "common/cipher/passwordcipher.h"
#include "database/systemdatabase.h"
#include "platform/db/connectionpool.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <cstdio>

using namespace kt;

namespace {

bool save(QWidget *w, const QString &path)
{
    QApplication::processEvents();
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.toUtf8().constData());
    return ok;
}

// The main window of the signed-in user at one size, loaded as the start-up loads it.
struct SignedInMain {
    explicit SignedInMain(const QSize &size)
    {
        main.resize(size);
        main.show();
        sessiondata::KTDM = &dm;
        main.initMain(dm);
        main.showNormal();
        main.resize(size);
        QApplication::processEvents();
    }
    ~SignedInMain() { sessiondata::KTDM = nullptr; }

    document::TKTOrder *current() const
    {
        return qobject_cast<document::TKTOrder *>(main.hostedWindow(main.pageTag(main.mainPage()->currentIndex())));
    }

    shell::TMainFrmOne main;
    sessiondata::TKTDM dm;
};

// Runs the action of a component of a window, as a click on it does.
void click(document::TKTOrder &w, const char *name)
{
    const int number = w.findComByName(QLatin1String(name));
    if (number > 0 && w.model().locateComponent(number))
        w.variable_action(number);
}

// A window's table by the name formulas use.
dataset::TClientDataSet &tableOf(document::TKTOrder &w, const char *name)
{
    return *w.model().aCds_Table[size_t(w.model().findTableByName(QLatin1String(name)))];
}

void setValues(dataset::TClientDataSet &ds, const QVariantMap &values)
{
    if (ds.state() == dataset::DataSetState::Browse)
        ds.edit();
    for (auto it = values.begin(); it != values.end(); ++it)
        ds.fieldByName(it.key())->setValue(it.value());
    ds.post();
}

// The menu page built for one window size.
bool saveMainWindow(const QSize &size, const QString &path)
{
    SignedInMain signedIn(size);
    auto *menu = new shell::TMain_List(&signedIn.main);
    menu->initData();
    return save(&signedIn.main, path);
}

// The purchase order in its tab of the main window: a new one when number is
// 0, else the stored order of that number.
bool saveOrder(int number, const QString &path)
{
    SignedInMain signedIn(QSize(1280, 800));
    auto *order = new document::TKTOrder(&signedIn.main);
    const int opened = number ? order->initModifyDoc(201, number) : order->initAppendDoc(201);
    if (opened < 0) {
        std::fprintf(stderr, "the purchase order did not open\n");
        delete order;
        return false;
    }
    order->initFormShowMdi(true);
    return save(&signedIn.main, path);
}

// One line of an order: the material, how many, at what price.
struct OrderLine {
    int material;
    double quantity;
    double price;
};

// A new purchase order of the vendor with its lines filled in as picking
// each material does, saved and verified twice with the toolbar; the
// window stays open in its tab. nullptr when it does not open.
document::TKTOrder *verifiedOrder(SignedInMain &signedIn, int vendor, std::initializer_list<OrderLine> orderLines)
{
    shell::windowOpeners().openWindow(QStringLiteral("kt_order"), 201, nullptr);
    document::TKTOrder *order = signedIn.current();
    if (!order)
        return nullptr;
    const auto column = [](const char *table, const char *field, const char *key, int number) {
        return data::GetString(QStringLiteral("select %1 from %2 where %3=%4").arg(QLatin1String(field), QLatin1String(table), QLatin1String(key)).arg(number));
    };
    setValues(tableOf(*order, "head"), {{QStringLiteral("vendor_number"), vendor},
                                        {QStringLiteral("vendor_name"), column("dd_vendor", "vendor_name", "vendor_number", vendor)},
                                        {QStringLiteral("tax_rate"), 13}});
    dataset::TClientDataSet &items = tableOf(*order, "item");
    for (const OrderLine &line : orderLines) {
        click(*order, "btn_append_row");
        const int unit = column("dd_material_master", "unit_number", "material_number", line.material).toInt();
        setValues(items, {{QStringLiteral("material_number"), line.material}, {QStringLiteral("order_quantity"), line.quantity},
                          {QStringLiteral("order_unit_number"), unit}, {QStringLiteral("unit_number"), unit},
                          {QStringLiteral("order_factor1"), 1.0}, {QStringLiteral("order_factor2"), 1.0},
                          {QStringLiteral("unit_price"), line.price}, {QStringLiteral("total_value_er"), line.quantity * line.price},
                          {QStringLiteral("material_id"), column("dd_material_master", "material_id", "material_number", line.material)},
                          {QStringLiteral("material_name"), column("dd_material_master", "material_name", "material_number", line.material)}});
    }
    click(*order, "btn_save");
    click(*order, "btn_verify");
    click(*order, "btn_verify");
    return order;
}

// A new order with three lines, saved and verified twice as a user does it
// with the toolbar; then the order list with that order beside it.
bool saveOrderWorkflow(const QString &savedPath, const QString &listPath)
{
    SignedInMain signedIn(QSize(1280, 800));
    document::TKTOrder *order = verifiedOrder(signedIn, 2, {{1, 100, 0.35}, {2, 200, 0.08}, {3, 300, 8.75}});
    if (!order)
        return false;
    const QString code = tableOf(*order, "head").fieldByName(QStringLiteral("order_id"))->asString();
    bool ok = save(&signedIn.main, savedPath);
    order->close();

    shell::windowOpeners().openWindow(QStringLiteral("kt_query"), 301, nullptr);
    document::TKTOrder *list = signedIn.current();
    if (!list)
        return false;
    dataset::TClientDataSet &rows = tableOf(*list, "list");
    rows.locate(QStringLiteral("order_id"), code);
    click(*list, "btn_open_side");
    if (document::TKTOrder *side = list->fScroll_Load_Detail_Form) {
        side->resize(620, side->height());
        side->modal_toolbar_rightClick();
    }
    return save(&signedIn.main, listPath) && ok;
}

// Types into the open editor of an order line's cell, as an input method does.
void typeInto(QWidget *editor, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

// A new order line searched by typing into its material name: the pop-up of
// matches for one text, the panel with the "new" button for another.
bool saveSearchScreens(const QString &matchesPath, const QString &nonePath)
{
    SignedInMain signedIn(QSize(1280, 800));
    shell::windowOpeners().openWindow(QStringLiteral("kt_order"), 201, nullptr);
    document::TKTOrder *order = signedIn.current();
    if (!order)
        return false;
    click(*order, "btn_append_row");
    auto *grid = qobject_cast<widgets::Grid *>(order->aCom[size_t(order->findComByName(QStringLiteral("grid_items")))].com);
    widgets::ViewColumn *name = grid ? grid->columnByName(QStringLiteral("col_material_name")) : nullptr;
    if (!name)
        return false;
    grid->focusCell(0, name);
    grid->editFocusedCell();
    widgets::ValueEditor *editor = grid->delegate()->activeEditor();
    auto *line = editor ? editor->findChild<QLineEdit *>() : nullptr;
    if (!line)
        return false;
    typeInto(line, QStringLiteral("螺"));
    bool ok = save(&signedIn.main, matchesPath);
    line->selectAll();
    typeInto(line, QStringLiteral("铜垫圈"));
    ok = save(&signedIn.main, nonePath) && ok;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(line, &escape);
    return ok;
}

// A stock document of the type with one line of M001, saved with its toolbar.
bool postStockDocument(SignedInMain &signedIn, int type, double quantity, double price, const QString &path)
{
    shell::windowOpeners().openWindow(QStringLiteral("kt_order"), type, nullptr);
    document::TKTOrder *w = signedIn.current();
    if (!w)
        return false;
    dataset::TClientDataSet &items = tableOf(*w, "item");
    click(*w, "btn_append_row");
    // what choosing the material in its search column fills in
    setValues(items, {{QStringLiteral("material_number"), 1}, {QStringLiteral("material_id"), QStringLiteral("M001")},
                      {QStringLiteral("material_name"), QStringLiteral("六角螺栓 M8")}, {QStringLiteral("unit_number"), 1},
                      {QStringLiteral("order_unit_number"), 1}, {QStringLiteral("order_factor1"), 1.0}, {QStringLiteral("order_factor2"), 1.0},
                      {QStringLiteral("order_quantity"), quantity}});
    // and the warehouses it defaults to: received into and issued from the
    // raw-material store, moved on to the finished-goods store
    if (type != 221)
        setValues(items, {{QStringLiteral("in_party_number"), type == 231 ? 2 : 1}});
    if (type != 211)
        setValues(items, {{QStringLiteral("out_party_number"), 1}});
    if (items.findField(QStringLiteral("unit_price")) && price > 0)
        setValues(items, {{QStringLiteral("unit_price"), price}, {QStringLiteral("total_value_er"), price * quantity}});
    click(*w, "btn_save");
    const bool ok = path.isEmpty() || save(&signedIn.main, path);
    w->close();
    return ok && w->model().iDocStat == 2;
}

// Goods received, sold and moved, then what the stock queries show of it.
bool saveStockScreens(const QDir &out)
{
    SignedInMain signedIn(QSize(1280, 800));
    bool ok = postStockDocument(signedIn, 211, 100, 0.35, out.filePath(QStringLiteral("goods-receipt-saved.png")));
    ok = postStockDocument(signedIn, 221, 30, 0.5, out.filePath(QStringLiteral("sales-issue-saved.png"))) && ok;
    ok = postStockDocument(signedIn, 231, 20, 0, out.filePath(QStringLiteral("transfer-saved.png"))) && ok;
    for (const auto &[type, name] : {std::pair{311, "stock-balance.png"}, {312, "fifo-ledger.png"}, {241, "data-maintenance.png"}}) {
        shell::windowOpeners().openWindow(QStringLiteral("kt_query"), type, nullptr);
        document::TKTOrder *w = signedIn.current();
        ok = w && save(&signedIn.main, out.filePath(QLatin1String(name))) && ok;
        if (w)
            w->close();
    }
    return ok;
}

// A verified purchase order received in part by a goods receipt made from
// it: the receipt, the order list with what is still open, and the order's
// change log after its price was changed.
bool saveOrderReceiptScreens(const QDir &out)
{
    SignedInMain signedIn(QSize(1280, 800));
    document::TKTOrder *order = verifiedOrder(signedIn, 1, {{1, 100, 0.35}});
    if (!order)
        return false;
    const int orderNumber = order->model().iOrder_number;
    order->close();

    shell::windowOpeners().openWindow(QStringLiteral("kt_order"), 211, nullptr);
    document::TKTOrder *receipt = signedIn.current();
    if (!receipt)
        return false;
    dataset::TClientDataSet &received = tableOf(*receipt, "item");
    setValues(tableOf(*receipt, "head"), {{QStringLiteral("vendor_number"), 1}});
    click(*receipt, "btn_append_row");
    // what picking the order line in 从采购订单生成 fills in, with 60 of the 100 received
    setValues(received, {{QStringLiteral("material_number"), 1}, {QStringLiteral("material_id"), QStringLiteral("M001")},
                         {QStringLiteral("material_name"), QStringLiteral("六角螺栓 M8")}, {QStringLiteral("order_quantity"), 60.0},
                         {QStringLiteral("unit_number"), 1}, {QStringLiteral("order_unit_number"), 1}, {QStringLiteral("order_factor1"), 1.0},
                         {QStringLiteral("order_factor2"), 1.0}, {QStringLiteral("unit_price"), 0.35}, {QStringLiteral("total_value_er"), 21.0},
                         {QStringLiteral("in_party_number"), 1}, {QStringLiteral("mapping_order_number"), orderNumber},
                         {QStringLiteral("mapping_item_number"), 1}});
    click(*receipt, "btn_save");
    bool ok = receipt->model().iDocStat == 2 && save(&signedIn.main, out.filePath(QStringLiteral("goods-receipt-from-order.png")));
    receipt->close();

    shell::windowOpeners().openWindow(QStringLiteral("kt_query"), 301, nullptr);
    document::TKTOrder *list = signedIn.current();
    ok = list && save(&signedIn.main, out.filePath(QStringLiteral("purchase-order-list-open.png"))) && ok;
    if (list)
        list->close();

    // The verification withdrawn and the price changed: both are logged, and
    // the log floats over the order.
    auto *again = new document::TKTOrder(&signedIn.main);
    if (again->initModifyDoc(201, orderNumber) < 0)
        return false;
    again->initFormShowMdi(true);
    click(*again, "btn_unverify");
    setValues(tableOf(*again, "item"),
              {{QStringLiteral("unit_price"), 0.4}, {QStringLiteral("total_value_er"), 40.0}});
    click(*again, "btn_save");
    click(*again, "btn_change_log");
    return save(&signedIn.main, out.filePath(QStringLiteral("purchase-order-change-log.png"))) && ok;
}

// Runs `act` on the next modal window of type Dialog once it shows.
template <typename Dialog>
void whenShown(std::function<void(Dialog &)> act)
{
    auto *watch = new QTimer;
    watch->setInterval(20);
    QObject::connect(watch, &QTimer::timeout, [watch, act] {
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            watch->stop();
            watch->deleteLater();
            act(*dialog);
        }
    });
    watch->start();
}

// A verified order printed: the preview, page 1 of the PDF it exports (drawn
// by pdftoppm) and the designer on the order's template.
bool savePrintScreens(const QDir &out, const QString &scratch)
{
    SignedInMain signedIn(QSize(1280, 800));
    document::TKTOrder *order = verifiedOrder(signedIn, 1, {{1, 100, 0.35}, {2, 50, 0.08}, {3, 10, 12.5}});
    if (!order)
        return false;

    const QString pdf = QDir(scratch).filePath(QStringLiteral("order.pdf"));
    document::fileDialogs().saveFile = [pdf](QWidget *, const QString &, const QString &, int *) { return pdf; };
    bool ok = false;
    whenShown<report::ReportPreview>([&](report::ReportPreview &preview) {
        preview.resize(1100, 780);
        preview.setZoom(0.9);
        ok = save(&preview, out.filePath(QStringLiteral("report-preview.png")));
        preview.findChild<QWidget *>(QStringLiteral("btn_pdf"))->setFocus();
        QTest::mouseClick(preview.findChild<QWidget *>(QStringLiteral("btn_pdf")), Qt::LeftButton);
        preview.accept();
    });
    click(*order, "btn_print");
    const QString page1 = out.filePath(QStringLiteral("purchase-order-print"));
    ok = ok && QFile::exists(pdf)
         && QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"),
                                                          pdf, page1})
                == 0;
    std::printf("%s %s.png\n", ok ? "wrote" : "could not write", page1.toUtf8().constData());

    bool designed = false;
    whenShown<report::ReportDesigner>([&](report::ReportDesigner &designer) {
        designer.resize(1280, 800);
        designer.selectObject(QStringLiteral("Memo3"));
        designed = save(&designer, out.filePath(QStringLiteral("report-designer.png")));
        designer.reject();
    });
    click(*order, "btn_print_design");
    return ok && designed;
}

} // namespace

// The multi-enterprise sign-in and the registration of a new enterprise, as a user fills them in.
bool saveWebScreens(const QDir &out)
{
    shell::TFrmLogIn_Web login;
    login.show();
    login.edt_name->setEditText(QStringLiteral("li.lan@lantian.example.com"));
    login.edt_passwd->setText(QStringLiteral("Lan-2026"));
    bool ok = save(&login, out.filePath(QStringLiteral("websignin.png")));

    shell::TEnterprise_Reg reg;
    reg.show();
    reg.edt_enterprise_name->setText(QStringLiteral("蓝天包装有限公司"));
    reg.edt_email->setText(QStringLiteral("li.lan@lantian.example.com"));
    reg.edt_name->setText(QStringLiteral("李兰"));
    reg.edt_passwd1->setText(QStringLiteral("Lan-2026"));
    reg.edt_passwd2->setText(QStringLiteral("Lan-2026"));
    reg.edt_mobile->setText(QStringLiteral("13800000001"));
    reg.edt_phone->setText(QStringLiteral("0571-1234567"));
    return save(&reg, out.filePath(QStringLiteral("enterprisereg.png"))) && ok;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kt-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    shell::installFontSubstitutes();
    QFont base(QStringLiteral("Noto Sans CJK SC"));
    base.setPointSize(9);
    QApplication::setFont(base);

    QTemporaryDir dir;
    db::ConnectionParams params;
    params.database = dir.filePath(QStringLiteral("erp.fdb"));
    schema::createSystemDatabase(params, QStringLiteral("admin"));
    db::ConnectionPool::closeIdle();
    {
        QFile ini(dir.filePath(QStringLiteral("connection.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[Connection1]\r\nConnectType=3\r\nUserName=SYSDBA\r\nUserPasswd=%1\r\nDBName=erp.fdb\r\n")
                      .arg(cipher::Encrypt(QStringLiteral("masterkey"), cipher::storedPasswordKey()))
                      .toUtf8());
    }
    shell::setExeDir(dir.path());
    foundation::initSessionDefaults();
    foundation::Session.work_dir = dir.path();

    bool ok = saveWebScreens(out);
    shell::TFrmLogIn login;
    login.show();
    login.edt_name->setEditText(QStringLiteral("admin"));
    login.edt_passwd->setText(QStringLiteral("admin"));
    ok = save(&login, out.filePath(QStringLiteral("signin.png"))) && ok;
    login.btn_loginClick();
    if (login.iLogIn != 1) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    login.hide();

    ok = saveMainWindow(QSize(1280, 800), out.filePath(QStringLiteral("menu-1280x800.png"))) && ok;
    ok = saveMainWindow(QSize(1920, 1080), out.filePath(QStringLiteral("menu-1920x1080.png"))) && ok;
    ok = saveOrder(0, out.filePath(QStringLiteral("purchase-order-new.png"))) && ok;
    ok = saveOrder(1, out.filePath(QStringLiteral("purchase-order-existing.png"))) && ok;
    document::installWindowOpeners();
    ok = saveOrderWorkflow(out.filePath(QStringLiteral("purchase-order-saved.png")), out.filePath(QStringLiteral("purchase-order-list.png")))
         && ok;
    ok = saveSearchScreens(out.filePath(QStringLiteral("purchase-order-search.png")), out.filePath(QStringLiteral("purchase-order-search-none.png")))
         && ok;
    ok = saveStockScreens(out) && ok;
    ok = saveOrderReceiptScreens(out) && ok;
    ok = savePrintScreens(out, dir.path()) && ok;
    return ok ? 0 : 1;
}
