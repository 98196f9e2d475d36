/*
 * Builds the window that syncs between a source connection and a destination connection. The
 * source, da_from, starts as the session's first connection, or becomes an opened update file. The
 * destination, da_to, is built from the mode chosen on the first tab and the details on one of
 * three connection pages. Once connectDestination succeeds, the sync buttons run structure, key,
 * view and metadata syncs, and the copy page copies ticked tables in either direction. Progress
 * goes to the Memo1 report. bUpdate_Successed holds the result of the last action, and m_stop
 * carries the stop button's request into table copies.
 */
#include "client/dbsync/ui/setupdbsync.h"

#include "client/data/dahelpers.h"
#include "client/data/tda_postgresql.h"
#include "client/data/tda_rem.h"
#include "client/dbsync/metadatasync.h"
#include "client/dbsync/rememberedservers.h"
#include "client/dbsync/systemupdate.h"
#include "client/dbsync/tablecopy.h"
#include "client/dbsync/transfer.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/foundation/systemutils.h"
#include "platform/dataset/field.h"
#include "platform/db/connectionparams.h"
#include "platform/ini/inifile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kt::dbsync {

namespace {

// These values are tab indexes, in the order buildPages adds the tabs; reordering addTab calls
// changes where navigation lands.
enum Page { ModePage, DirectPage, ServerPage, FilePage, SyncPage, CopyPage, UpdatePage };

// The fixed size policy is the default; buttons placed on the sync grid switch to Expanding
// afterwards.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

// Returns the same pointer so a widget can be created, named and stored in one expression.
template <class W> W *named(W *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

// da_from is a raw pointer to the session's connection and is not owned here. The
// remembered-servers file lives in the current directory.
TSetup_DBSync::TSetup_DBSync(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , rememberedServersPath(QDir::current().filePath(QStringLiteral("toolupdatelog.ini")))
    , da_from(foundation::Session.da[0].get())
{
    setObjectName(QStringLiteral("TSetup_DBSync"));
    setWindowTitle(QStringLiteral("将本数据同步到目的数据库"));
    // The window deletes itself when closed.
    setAttribute(Qt::WA_DeleteOnClose);
    buildPages();
    // Remembered server addresses fill the drop-down, and the text is then cleared so that none is
    // preselected.
    for (const RememberedServer &server : readRememberedServers(rememberedServersPath))
        edt2_server->addItem(server.address);
    edt2_server->setCurrentText(QString());
    resize(1160, 620);
}

TSetup_DBSync::~TSetup_DBSync() = default;

void TSetup_DBSync::buildPages()
{
    m_pages = named(new QTabWidget, QStringLiteral("pages"));
    m_pages->addTab(modePage(), QStringLiteral("连接模式"));
    m_pages->addTab(directPage(), QStringLiteral("  直接连接数据库  "));
    m_pages->addTab(serverPage(), QStringLiteral("  连接应用服务器  "));
    m_pages->addTab(filePage(), QStringLiteral("本地数据文件"));
    m_pages->addTab(syncPage(), QStringLiteral("同步"));
    m_pages->addTab(copyPage(), QStringLiteral("复制表内容"));
    m_pages->addTab(updatePage(), QStringLiteral("从FB更新本地系统"));

    Memo1 = named(new QPlainTextEdit, QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_progress = named(new QProgressBar, QStringLiteral("progress"));
    // Kept hidden until setBusy shows it for a long-running action.
    m_progress->setVisible(false);
    m_stopButton = button(QStringLiteral("btn_stop"), QStringLiteral("停止"), this);
    m_stopButton->setVisible(false);
    // Only table copies check m_stop, through stopRequested, and setBusy clears it at both the
    // start and the end of a run.
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_stop = true; });

    auto *left = new QWidget;
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_pages, 1);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_stopButton);
    leftLayout->addLayout(progressRow);

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(Memo1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({700, 440});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split);
}

QWidget *TSetup_DBSync::modePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    rb1 = named(new QRadioButton(QStringLiteral("直接连接数据库(局域网)")), QStringLiteral("rb1"));
    rb2 = named(new QRadioButton(QStringLiteral("连接应用服务器(互联网)")), QStringLiteral("rb2"));
    rb3 = named(new QRadioButton(QStringLiteral("本地数据文件(单机版)")), QStringLiteral("rb3"));
    // The direct-connection mode is preselected, so Next goes to the direct page unless the user
    // chooses otherwise.
    rb1->setChecked(true);
    // The button group keeps the three modes mutually exclusive.
    auto *group = new QButtonGroup(page);
    for (QRadioButton *rb : {rb1, rb2, rb3}) {
        group->addButton(rb);
        layout->addWidget(rb);
    }
    QPushButton *next = button(QStringLiteral("btn_next_mode"), QStringLiteral("下一步"), page);
    connect(next, &QPushButton::clicked, this, &TSetup_DBSync::nextFromMode);
    layout->addWidget(next, 0, Qt::AlignLeft);
    layout->addStretch();
    return page;
}

QWidget *TSetup_DBSync::directPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    edt1_server = named(new QLineEdit, QStringLiteral("edt1_server"));
    edt1_server->setPlaceholderText(QStringLiteral("主机名或IP地址[:端口]"));
    edt1_db = named(new QComboBox, QStringLiteral("edt1_db"));
    edt1_db->setEditable(true);
    edt1_db->addItems({QStringLiteral("kterp"), QStringLiteral("kterp_test")});
    edt1_db->setCurrentText(QString());
    cxCheckBox1 = named(new QCheckBox(QStringLiteral("Windows账户登录SQL")), QStringLiteral("cxCheckBox1"));
    cxCheckBox1->setToolTip(QStringLiteral("以本机当前账户登录，不用密码"));
    cxCheckBox1->setChecked(true);
    edt1_user = named(new QLineEdit, QStringLiteral("edt1_user"));
    edt1_user->setMaxLength(20);
    edt1_passwd = named(new QLineEdit, QStringLiteral("edt1_passwd"));
    edt1_passwd->setMaxLength(10);
    edt1_passwd->setEchoMode(QLineEdit::Password);
    // With the Windows-login option checked, the user and password fields are disabled. Calling
    // follow(true) once makes the fields match the box's initial checked state.
    const auto follow = [this](bool windows) {
        edt1_user->setEnabled(!windows);
        edt1_passwd->setEnabled(!windows);
    };
    connect(cxCheckBox1, &QCheckBox::toggled, this, follow);
    follow(true);
    form->addRow(QStringLiteral("服务器名"), edt1_server);
    form->addRow(QStringLiteral("数据库名"), edt1_db);
    form->addRow(QString(), cxCheckBox1);
    form->addRow(QStringLiteral("用户名"), edt1_user);
    form->addRow(QStringLiteral("密码"), edt1_passwd);
    QPushButton *next = button(QStringLiteral("btn_next_direct"), QStringLiteral("下一步"), page);
    connect(next, &QPushButton::clicked, this, &TSetup_DBSync::nextToSync);
    form->addRow(QString(), next);
    return page;
}

QWidget *TSetup_DBSync::serverPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    edt2_server = named(new QComboBox, QStringLiteral("edt2_server"));
    edt2_server->setEditable(true);
    // The port field is prefilled with 1228.
    edt2_port = named(new QLineEdit(QStringLiteral("1228")), QStringLiteral("edt2_port"));
    edt2_server_name = named(new QLineEdit, QStringLiteral("edt2_server_name"));
    form->addRow(QStringLiteral("服务器名"), edt2_server);
    form->addRow(QStringLiteral("服务端口号"), edt2_port);
    form->addRow(QStringLiteral("服务名"), edt2_server_name);
    QPushButton *next = button(QStringLiteral("btn_next_server"), QStringLiteral("下一步"), page);
    connect(next, &QPushButton::clicked, this, &TSetup_DBSync::nextToSync);
    form->addRow(QString(), next);
    return page;
}

QWidget *TSetup_DBSync::filePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    edt3_db = named(new QLineEdit, QStringLiteral("edt3_db"));
    QPushButton *browse = button(QStringLiteral("btn_browse"), QStringLiteral("..."), page);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, [this] {
        // A chosen file is stored with native separators; cancelling the dialog leaves the field
        // unchanged.
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("数据文件路径"), edt3_db->text(),
                                                          QStringLiteral("数据文件 (*.fdb *.FDB);;所有文件 (*)"));
        if (!file.isEmpty())
            edt3_db->setText(QDir::toNativeSeparators(file));
    });
    auto *row = new QHBoxLayout;
    row->addWidget(edt3_db, 1);
    row->addWidget(browse);
    form->addRow(QStringLiteral("数据文件路径"), row);
    QPushButton *next = button(QStringLiteral("btn_next_file"), QStringLiteral("下一步"), page);
    connect(next, &QPushButton::clicked, this, &TSetup_DBSync::nextToSync);
    form->addRow(QString(), next);
    return page;
}

QWidget *TSetup_DBSync::syncPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    Edit1 = named(new QLineEdit, QStringLiteral("Edit1"));
    Edit3 = named(new QLineEdit, QStringLiteral("Edit3"));
    Edit2 = named(new QLineEdit, QStringLiteral("Edit2"));
    for (QLineEdit *e : {Edit1, Edit3, Edit2})
        e->setReadOnly(true);
    form->addRow(QStringLiteral("本地"), Edit1);
    form->addRow(QStringLiteral("目的"), Edit3);
    form->addRow(QStringLiteral("正在处理"), Edit2);
    layout->addLayout(form);

    // Each button name, caption and handler in one table. The connect button takes grid cell
    // (0,0), and entry i (counting from 1) goes to row i/4, column i%4, so the six buttons fill
    // (0,1) through (1,2).
    const struct {
        const char *name;
        const char *text;
        void (TSetup_DBSync::*handler)();
    } buttons[] = {
        {"btn_sync_table", "同步表结构", &TSetup_DBSync::syncStructure}, {"cxButton2", "同步主键", &TSetup_DBSync::syncKeys},
        {"cxButton1", "同步视图", &TSetup_DBSync::syncViews},            {"btn_sync_fm", "同步fm", &TSetup_DBSync::syncMetadata},
        {"btn_sync_main", "同步ss_main", &TSetup_DBSync::syncMenu},     {"btn_syn_exe", "同步ss_exe", &TSetup_DBSync::syncPrograms},
    };
    auto *grid = new QGridLayout;
    QPushButton *connectButton = button(QStringLiteral("btn_sync"), QStringLiteral("连接"), page);
    connectButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The bool that connectDestination returns is not needed by the button.
    connect(connectButton, &QPushButton::clicked, this, [this] { connectDestination(); });
    grid->addWidget(connectButton, 0, 0);
    int i = 1;
    for (const auto &b : buttons) {
        QPushButton *pb = button(QString::fromLatin1(b.name), QString::fromUtf8(b.text), page);
        pb->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(pb, &QPushButton::clicked, this, b.handler);
        grid->addWidget(pb, i / 4, i % 4);
        ++i;
    }
    layout->addLayout(grid);

    cxCheck_delete_more_field = named(new QCheckBox(QStringLiteral("删除多余字段")), QStringLiteral("cxCheck_delete_more_field"));
    cxCheck_delete_more_table = named(new QCheckBox(QStringLiteral("删除多余表")), QStringLiteral("cxCheck_delete_more_table"));
    cxCheck_reduce_nvarchar = named(new QCheckBox(QStringLiteral("nvarchar减小长度")), QStringLiteral("cxCheck_reduce_nvarchar"));
    cxCheck_delete_diff_field = named(new QCheckBox(QStringLiteral("删除不同类型字段")), QStringLiteral("cxCheck_delete_diff_field"));
    // Shortening a column could cut what it holds: the tool never does it
    // and reports the longer column instead.
    cxCheck_reduce_nvarchar->setEnabled(false);
    cxCheck_reduce_nvarchar->setToolTip(QStringLiteral("减小字段长度可能截断数据，本工具只报告，不减小"));
    cxCheck_delete_more_field->setToolTip(QStringLiteral("只删除没有数据的字段"));
    cxCheck_delete_more_table->setToolTip(QStringLiteral("只删除没有数据的表"));
    cxCheck_delete_diff_field->setToolTip(QStringLiteral("只重建没有数据的字段"));
    auto *options = new QGridLayout;
    options->addWidget(cxCheck_delete_more_field, 0, 0);
    options->addWidget(cxCheck_delete_more_table, 0, 1);
    options->addWidget(cxCheck_reduce_nvarchar, 1, 0);
    options->addWidget(cxCheck_delete_diff_field, 1, 1);
    layout->addLayout(options);
    layout->addStretch();
    return page;
}

QWidget *TSetup_DBSync::copyPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    cds_table_list = named(new QTableWidget(0, 2), QStringLiteral("cds_table_list"));
    cds_table_list->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("表名")});
    cds_table_list->horizontalHeader()->setStretchLastSection(true);
    cds_table_list->verticalHeader()->setVisible(false);
    cds_table_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    cds_table_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(cds_table_list, 1);
    auto *row = new QHBoxLayout;
    // std::function is used because some handlers pass arguments, such as tickAll(true), which a
    // plain member pointer cannot express.
    const struct {
        const char *name;
        const char *text;
        std::function<void()> handler;
    } buttons[] = {
        {"cxButton8", "将本地数据复制到目的", [this] { copyToDestination(); }},
        {"cxButton11", "将目的数据复制到本地", [this] { copyToSource(); }},
        {"cxButton13", "全选", [this] { tickAll(true); }},
        {"cxButton14", "全不选", [this] { tickAll(false); }},
        {"cxButton12", "模块全选", [this] { tickModule(); }},
    };
    for (const auto &b : buttons) {
        QPushButton *pb = button(QString::fromLatin1(b.name), QString::fromUtf8(b.text), page);
        connect(pb, &QPushButton::clicked, this, b.handler);
        row->addWidget(pb);
    }
    layout->addLayout(row);
    return page;
}

QWidget *TSetup_DBSync::updatePage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    edt_update = named(new QLineEdit, QStringLiteral("edt_update"));
    form->addRow(QStringLiteral("更新文件"), edt_update);
    QPushButton *open = button(QStringLiteral("btn_update_connect"), QStringLiteral("连接"), page);
    connect(open, &QPushButton::clicked, this, [this] { openUpdateFile(); });
    form->addRow(QString(), open);
    return page;
}

QString TSetup_DBSync::caption() const { return windowTitle(); }

// Processing events after each line repaints the report during long runs, while excluding user
// input so clicks do not start other actions midway.
void TSetup_DBSync::say(const QString &line)
{
    Memo1->appendPlainText(line);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSetup_DBSync::nextFromMode()
{
    // If neither of the first two modes is checked, the file page is the only remaining choice.
    m_pages->setCurrentIndex(rb1->isChecked() ? DirectPage : rb2->isChecked() ? ServerPage : FilePage);
}

void TSetup_DBSync::nextToSync() { m_pages->setCurrentIndex(SyncPage); }

// Builds the destination back-end without connecting it. *where receives the text used in messages
// and descriptions.
std::unique_ptr<data::TDA> TSetup_DBSync::makeDestination(QString *where)
{
    if (rb1->isChecked()) {
        // A database server on the network: the system's PostgreSQL database.
        db::ConnectionParams p;
        p.engine = db::Engine::PostgreSql;
        const QString server = edt1_server->text().trimmed();
        // The server field may carry a port after a colon. For example, "srv:5433" gives host srv
        // and port 5433, while "srv" gives port 5432.
        p.host = server.section(QLatin1Char(':'), 0, 0);
        p.port = server.contains(QLatin1Char(':')) ? server.section(QLatin1Char(':'), 1).toInt() : 5432;
        p.database = edt1_db->currentText().trimmed();
        if (cxCheckBox1->isChecked()) {
            // With the Windows-login option, the user name comes from the USER environment
            // variable and no password is set.
            p.user = qEnvironmentVariable("USER");
        } else {
            p.user = edt1_user->text().trimmed();
            p.password = edt1_passwd->text();
        }
        auto pg = std::make_unique<data::TDA_PostgreSql>();
        pg->setConnection(p);
        *where = server;
        return pg;
    }
    if (rb2->isChecked()) {
        auto rem = std::make_unique<data::TDA_Rem>();
        rem->iConnectType = 2;
        rem->sHost = edt2_server->currentText().trimmed();
        rem->sPort = edt2_port->text().trimmed();
        rem->sServerName = edt2_server_name->text().trimmed();
        // The installation's access key and TLS settings are the client's own.
        const QString ini = data::defaultConnectionIniPath();
        if (QFileInfo::exists(ini))
            rem->readSecuritySettings(ini::IniFile(ini), QStringLiteral("Connection1"), QFileInfo(ini).absolutePath());
        *where = rem->sHost;
        return rem;
    }
    *where = edt3_db->text().trimmed();
    // The file mode opens a Firebird file with the administrator password read from the client's
    // ini file.
    return firebirdFile(*where, firebirdAdminPassword(data::defaultConnectionIniPath()));
}

// Returns where, two spaces and the update time, such as "srv  2029-01-01 00:00:00". The stamp is
// empty when the query fails or ss_company has no row.
QString TSetup_DBSync::describe(data::TDA &da, const QString &where)
{
    dataset::TClientDataSet company;
    QString why, stamp;
    if (load(da, company, QStringLiteral("select fm_update_datetime from ss_company"), &why) && !company.isEmpty()) {
        company.first();
        stamp = company.field(0)->asDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return where + QStringLiteral("  ") + stamp;
}

// da_to is cleared first, so a failed attempt leaves no earlier destination behind and ready()
// refuses until a connection succeeds.
bool TSetup_DBSync::connectDestination()
{
    da_to.reset();
    QString where;
    std::unique_ptr<data::TDA> destination = makeDestination(&where);
    if (rb2->isChecked()) {
        // For the server mode, the port is probed before Connect so an unreachable host gets a
        // message right away.
        if (!foundation::PortOpen(where, edt2_port->text().trimmed().toInt())) {
            foundation::ShowMsg(QStringLiteral("无法连接到服务器：") + where, QStringLiteral("启动异常"));
            return false;
        }
    }
    // For the file mode, a path that is not an existing file is refused before any connection is
    // tried.
    if (rb3->isChecked() && !QFileInfo(edt3_db->text().trimmed()).isFile()) {
        foundation::ShowMsg(QStringLiteral("无法连接到") + where, QStringLiteral("启动异常"));
        return false;
    }
    bool connected = false;
    {
        // The back-end's messages during Connect are held while this object lives, so the user
        // sees only the one message below.
        const foundation::HeldMessages held; // one message of ours instead of the back-end's
        connected = destination->Connect();
    }
    if (!connected) {
        foundation::ShowMsg(QStringLiteral("无法连接到") + where, rb1->isChecked() ? QStringLiteral("异常") : QStringLiteral("启动异常"));
        return false;
    }
    // A server is remembered only after a successful connection, and it goes to the top of the
    // drop-down if it is not already listed.
    if (rb2->isChecked()) {
        QStringList others;
        for (int i = 0; i < edt2_server->count(); ++i)
            others << edt2_server->itemText(i);
        rememberServer(rememberedServersPath, where, others);
        if (edt2_server->findText(where) < 0)
            edt2_server->insertItem(0, where);
    }
    // Taking ownership here is what makes ready() pass for every sync and copy action.
    da_to = std::move(destination);
    Edit3->setText(describe(*da_to, where));
    // The source label depends on how the source is connected: type 3 shows the file, type 2 shows
    // host:port, and any other type shows host and database.
    if (da_from) {
        const QString source = da_from->iConnectType == 3 ? da_from->sDBName
                               : da_from->iConnectType == 2 ? da_from->sHost + QLatin1Char(':') + da_from->sPort
                                                            : da_from->sHost + QStringLiteral("  ") + da_from->sDBName;
        Edit1->setText(describe(*da_from, source));
    }
    loadTableList();
    say(QStringLiteral("已连接：") + Edit3->text());
    return true;
}

// Rebuilt on each connection from the source's tables only. A catalogue error leaves the list
// empty and is reported in the memo.
void TSetup_DBSync::loadTableList()
{
    cds_table_list->setRowCount(0);
    if (!da_from)
        return;
    QStringList tables;
    try {
        // The source serves as both ends here only to read its table list.
        tables = TableCopy(*da_from, *da_from).sourceTables();
    } catch (const CatalogueError &e) {
        say(e.message());
        return;
    }
    cds_table_list->setRowCount(int(tables.size()));
    for (int row = 0; row < tables.size(); ++row) {
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        cds_table_list->setItem(row, 0, tick);
        // Names are shown in upper case, and tickedTables converts them back to lower case.
        cds_table_list->setItem(row, 1, new QTableWidgetItem(tables.at(row).toUpper()));
    }
}

QStringList TSetup_DBSync::tickedTables() const
{
    QStringList tables;
    for (int row = 0; row < cds_table_list->rowCount(); ++row)
        if (cds_table_list->item(row, 0)->checkState() == Qt::Checked)
            tables << cds_table_list->item(row, 1)->text().toLower();
    return tables;
}

void TSetup_DBSync::tickAll(bool ticked)
{
    for (int row = 0; row < cds_table_list->rowCount(); ++row)
        cds_table_list->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Ticks every row whose name starts with the same two letters as the current row, so
// "FM_ORDER_TYPE" ticks all rows starting with "FM". Other rows keep their tick state, and nothing
// happens when no row is current.
void TSetup_DBSync::tickModule()
{
    const int current = cds_table_list->currentRow();
    if (current < 0)
        return;
    const QString module = cds_table_list->item(current, 1)->text().left(2);
    for (int row = 0; row < cds_table_list->rowCount(); ++row)
        if (cds_table_list->item(row, 1)->text().left(2) == module)
            cds_table_list->item(row, 0)->setCheckState(Qt::Checked);
}

// When refusing, the memo names the missing side: no local connection, or no destination yet.
bool TSetup_DBSync::ready()
{
    if (da_from && da_to)
        return true;
    say(da_from ? QStringLiteral("请先连接目的数据库") : QStringLiteral("没有本地数据库连接"));
    return false;
}

// A range of 0 to 0 shows a busy bar with no progress until copy progress sets a real range. The
// pages are disabled so nothing else can start.
void TSetup_DBSync::setBusy(bool busy)
{
    m_pages->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_stopButton->setVisible(busy);
    m_stop = false;
    if (busy)
        m_progress->setRange(0, 0);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Plans first, without changing anything. An empty plan counts as success after its findings are
// printed. Otherwise every statement is listed and the user must confirm; cancelling leaves
// bUpdate_Successed false.
void TSetup_DBSync::runStructure(const std::optional<SyncStep::Kind> &kind, const QString &finished)
{
    bUpdate_Successed = false;
    if (!ready())
        return;
    SyncOptions options;
    options.dropSurplusColumns = cxCheck_delete_more_field->isChecked();
    options.dropSurplusTables = cxCheck_delete_more_table->isChecked();
    options.replaceColumnsOfOtherType = cxCheck_delete_diff_field->isChecked();
    StructureSync sync(*da_from, *da_to, options);
    SyncPlan plan;
    setBusy(true);
    Edit2->setText(QStringLiteral("正在比较表结构 ..."));
    try {
        plan = sync.plan();
    } catch (const CatalogueError &e) {
        setBusy(false);
        say(QStringLiteral("无法读取表结构：") + e.message());
        return;
    }
    setBusy(false);
    Edit2->clear();
    // Key and view syncs keep only the steps of their kind from the full plan.
    if (kind)
        plan = plan.only(*kind);
    if (plan.isEmpty()) {
        for (const SyncFinding &finding : plan.findings)
            say(finding.text);
        say(finished);
        bUpdate_Successed = true;
        return;
    }
    // What will run, statement by statement, before anything does.
    say(QStringLiteral("将执行以下语句："));
    for (const QString &line : plan.describe())
        say(line);
    if (foundation::ShowMsg(QStringLiteral("共 %1 步，确定要执行吗？").arg(plan.steps.size()), caption(), foundation::MB_OKCANCEL)
        != foundation::IDOK) {
        say(QStringLiteral("已取消，未执行任何语句"));
        return;
    }
    setBusy(true);
    // Each progress line goes both to the status field and to the report.
    bUpdate_Successed = sync.run(plan, [this](const QString &line) {
        Edit2->setText(line);
        say(line);
    }, finished);
    setBusy(false);
}

void TSetup_DBSync::syncStructure() { runStructure(std::nullopt, QStringLiteral("同步表结构完成")); }
void TSetup_DBSync::syncKeys() { runStructure(SyncStep::Kind::Key, QStringLiteral("同步主键完成")); }
void TSetup_DBSync::syncViews() { runStructure(SyncStep::Kind::View, QStringLiteral("同步视图完成")); }

// The whole metadata sync reports through the same status field and memo, with the page disabled
// while it runs.
void TSetup_DBSync::syncMetadata()
{
    bUpdate_Successed = false;
    if (!ready())
        return;
    setBusy(true);
    bUpdate_Successed = MetadataSync(*da_from, *da_to).run([this](const QString &line) {
        Edit2->setText(line);
        say(line);
    });
    setBusy(false);
}

void TSetup_DBSync::syncMenu()
{
    bUpdate_Successed = false;
    if (!ready())
        return;
    // Unlike the other syncs, the menu and program syncs do not switch the window to busy, and a
    // failure also shows a message box naming the table.
    bUpdate_Successed = MetadataSync(*da_from, *da_to).syncMenu([this](const QString &line) { say(line); });
    if (!bUpdate_Successed)
        foundation::ShowMsg(QStringLiteral("无法更新表：ss_main"), caption());
}

void TSetup_DBSync::syncPrograms()
{
    bUpdate_Successed = false;
    if (!ready())
        return;
    bUpdate_Successed = MetadataSync(*da_from, *da_to).syncPrograms([this](const QString &line) { say(line); });
    if (!bUpdate_Successed)
        foundation::ShowMsg(QStringLiteral("无法更新表：ss_exe"), caption());
}

// Nothing is copied if no table is ticked.
void TSetup_DBSync::copyTables(data::TDA &from, data::TDA &to)
{
    const QStringList tables = tickedTables();
    if (tables.isEmpty()) {
        say(QStringLiteral("请选择要复制的表"));
        return;
    }
    TableCopy copy(from, to);
    copy.onProgress = [this](const CopyProgress &p) {
        // Totals are capped at INT_MAX because the progress bar takes int values.
        m_progress->setRange(0, int(std::min<qint64>(p.total, INT_MAX)));
        m_progress->setValue(int(std::min<qint64>(p.done, INT_MAX)));
        Edit2->setText(QStringLiteral("%1  %2/%3").arg(p.table).arg(p.done).arg(p.total));
        // Unrestricted event processing here is what lets the stop button's click reach m_stop
        // during a copy.
        QApplication::processEvents(); // the stop button stays live
    };
    copy.stopRequested = [this] { return m_stop; };
    setBusy(true);
    const bool done = copy.run(tables, [this](const QString &line) { say(line); });
    // m_stop is read before setBusy(false) clears it.
    const bool stopped = m_stop;
    setBusy(false);
    if (stopped)
        say(QStringLiteral("已停止：已完成的批次已保存，再次复制该表会从头开始"));
    else if (!done)
        foundation::ShowMsg(Memo1->toPlainText().section(QLatin1Char('\n'), -1), caption());
    bUpdate_Successed = done;
}

void TSetup_DBSync::copyToDestination()
{
    if (!ready())
        return;
    // Copying onto the destination asks for confirmation first; copyToSource goes ahead as soon as
    // ready() passes.
    if (foundation::ShowMsg(QStringLiteral("确定要覆盖目的数据吗？"), caption(), foundation::MB_OKCANCEL) != foundation::IDOK)
        return;
    copyTables(*da_from, *da_to);
}

void TSetup_DBSync::copyToSource()
{
    if (!ready())
        return;
    copyTables(*da_to, *da_from);
}

// Makes the update file the source and the signed-in database the destination, then shows the sync
// page so the sync buttons apply the file. bUpdate_Successed is set true up front and false on
// either failure.
bool TSetup_DBSync::openUpdateFile()
{
    bUpdate_Successed = true;
    QString why;
    std::unique_ptr<data::TDA> file =
        dbsync::openUpdateFile(edt_update->text(), firebirdAdminPassword(data::defaultConnectionIniPath()), &why);
    if (!file) {
        bUpdate_Successed = false;
        foundation::ShowMsg(why, QStringLiteral("系统更新"));
        return false;
    }
    // The update file becomes the source, the signed-in database the destination.
    std::shared_ptr<data::TDA> signedIn = foundation::Session.da[0];
    if (!signedIn) {
        bUpdate_Successed = false;
        say(QStringLiteral("没有本地数据库连接"));
        return false;
    }
    // m_updateFile owns the file's back-end, and da_from only points at it, so the file stays open
    // for as long as this window keeps it.
    m_updateFile = std::move(file);
    da_from = m_updateFile.get();
    da_to = signedIn;
    Edit1->setText(describe(*da_from, edt_update->text().trimmed()));
    Edit3->setText(describe(*signedIn, signedIn->sDBName));
    loadTableList();
    m_pages->setCurrentIndex(SyncPage);
    return true;
}

} // namespace kt::dbsync
