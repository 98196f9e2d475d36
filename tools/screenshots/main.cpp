// Takes pictures of the client's screens for the documentation: the sign-in
// dialog, the main window with its menu page at two screen sizes and the
// purchase order as a new and as an existing document, on a fresh database
// of the starter company. Run offscreen:
//
//   QT_QPA_PLATFORM=offscreen kt-screenshots OUTPUT_FOLDER

#include "client/document/ktorder.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/appearance.h"
#include "client/shell/clientpaths.h"
#include "client/shell/ktdm.h"
#include "client/shell/loginform.h"
#include "client/shell/mainlist.h"
#include "client/shell/mainwindow.h"
#include "common/cipher/passwordcipher.h"
#include "database/systemdatabase.h"
#include "platform/db/connectionpool.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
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

// The main window of a signed-in user at one window size, with the menu page
// built for that size, as the start-up builds it.
bool saveMainWindow(const QSize &size, const QString &path)
{
    shell::TMainFrmOne main;
    main.resize(size);
    main.show();
    shell::TKTDM dm;
    shell::KTDM = &dm;
    main.initMain(dm);
    main.showNormal();
    main.resize(size);
    QApplication::processEvents();
    auto *menu = new shell::TMain_List(&main);
    menu->initData();
    const bool ok = save(&main, path);
    shell::KTDM = nullptr;
    return ok;
}

// The purchase order in its tab of the main window: a new one when number is
// 0, else the stored order of that number.
bool saveOrder(int number, const QString &path)
{
    shell::TMainFrmOne main;
    main.resize(1280, 800);
    main.show();
    shell::TKTDM dm;
    shell::KTDM = &dm;
    main.initMain(dm);
    main.showNormal();
    main.resize(1280, 800);
    auto *order = new document::TKTOrder(&main);
    const int opened = number ? order->initModifyDoc(201, number) : order->initAppendDoc(201);
    bool ok = opened >= 0;
    if (ok) {
        order->initFormShowMdi(true);
        ok = save(&main, path);
    } else {
        std::fprintf(stderr, "the purchase order did not open\n");
        delete order;
    }
    shell::KTDM = nullptr;
    return ok;
}

} // namespace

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

    shell::TFrmLogIn login;
    login.show();
    login.edt_name->setEditText(QStringLiteral("admin"));
    login.edt_passwd->setText(QStringLiteral("admin"));
    bool ok = save(&login, out.filePath(QStringLiteral("signin.png")));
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
    return ok ? 0 : 1;
}
