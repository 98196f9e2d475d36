// The formula library as a document window answers it: reading text fields,
// appending rows, moving files between the file store and the client, the
// value-changed handling on request, documents opened by scripts, and the
// operations whose subjects come later.

#include "documentfixture.h"

#include "client/document/filedialogs.h"
#include "client/document/scratchfiles.h"
#include "client/foundation/session.h"

#include <QDir>
#include <QFile>
#include <QTabWidget>

using namespace kt::document;
using namespace kt::document::testing;
using kt::dataset::TClientDataSet;
namespace FileServerType = kt::foundation::FileServerType;
namespace ConnectType = kt::foundation::ConnectType;

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// Creates the parent folders first, so targets such as "local/报价.txt" or files in the scratch
// folder need no setup. The ASSERT_TRUE inside this void helper ends only the helper, not the
// calling test.
void writeAll(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text.toUtf8());
}

// A text literal of the script language.
QString literal(const QString &text)
{
    // Wraps the text in single quotes and doubles every quote inside it, so O'Brien becomes
    // 'O''Brien'. The copy QString(text) is needed because replace changes its own object and text
    // is const. The tests use it to splice file paths and names into formulas.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Each test opens an existing document window and runs formulas through that window's model.
class ScriptLibrary : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Attachments in a folder every client reaches: the single workstation's file store.
        Session().file_server_type_number = FileServerType::SharedFolder;
        // Points the file store inside the fixture's dir, so uploaded files and the paths from
        // stored() stay in the test folder.
        Session().file_path = dir.filePath(QStringLiteral("store"));
        // Replaces opening with the desktop's program by a recorder. Each path the code would open
        // is appended to opened and success is reported, so tests can assert which file would have
        // been shown.
        fileDialogs().openWithDesktop = [this](const QString &path) {
            opened << path;
            return true;
        };
    }

    void TearDown() override
    {
        // Puts back the dialogs copied at construction. The tests change the shared fileDialogs()
        // object (openWithDesktop, saveFile), and those lambdas capture this fixture.
        fileDialogs() = saved;
        DocumentFixture::TearDown();
    }

    // Opens document 1 of order type 201. EXPECT is used rather than ASSERT because ASSERT cannot
    // return a value from a non-void function, so each caller does ASSERT_TRUE on the pointer.
    TKTOrder *order()
    {
        TKTOrder *w = openExisting(201, 1);
        EXPECT_TRUE(w) << messages().toStdString();
        return w;
    }

    // Returns the value the formula leaves in result. The tests below show -1 coming back when a
    // formula fails.
    static QVariant run(TKTOrder &w, const QString &formula) { return w.model().makeFormula(formula, false); }

    // Joins a store-relative path to Session().file_path, where uploads land and downloads are
    // read from.
    QString stored(const QString &relative) const { return QDir(Session().file_path).filePath(relative); }

    QStringList opened;
    // Initialized when the fixture is constructed, which is before SetUp replaces openWithDesktop,
    // so it holds the dialogs as they were.
    FileDialogs saved = fileDialogs();
};

} // namespace

TEST_F(ScriptLibrary, ValuesReadAsTextNeverNullAndQuotesDoubleForSql)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    TClientDataSet &head = table(*w, "head");
    // Null and blank remarks both read as empty text. The fourth argument True doubles quotes for
    // XFieldAsVar (O'Brien becomes O''Brien), but XFieldAsString keeps them. The form's
    // search_selected reads as "False", and the list_delta_update table name matches in either
    // letter case.
    const struct {
        QVariant remark;
        const char *read;
        QString expected;
    } cases[] = {
        {QVariant(), "XFieldAsVar('head', 'remark')", QString()},
        {QStringLiteral("   "), "XFieldAsVar('head', 'remark')", QString()},
        {QVariant(), "XFieldAsVar('head', 'remark', 0, True)", QString()},
        {QStringLiteral("O'Brien"), "XFieldAsVar('head', 'remark', 0, True)", QStringLiteral("O''Brien")},
        {QStringLiteral("O'Brien"), "XFieldAsVar('head', 'remark')", QStringLiteral("O'Brien")},
        {QStringLiteral("O'Brien"), "XFieldAsString('head', 'remark', 0, True)", QStringLiteral("O'Brien")},
        {QVariant(), "XFieldAsString('form', 'search_selected')", QStringLiteral("False")},
        {QVariant(), "XFieldAsVar('form', 'search_selected', 0, True)", QStringLiteral("False")},
        {QVariant(), "XFieldAsVar('list_delta_update', 'remark')", QString()},
        {QVariant(), "XFieldAsVar('LIST_DELTA_UPDATE', 'remark', 0, True)", QString()},
    };
    w->model().setListWalk(&head); // a list check walks the rows of a table
    for (const auto &c : cases) {
        set(head, {{QStringLiteral("remark"), c.remark}});
        const QVariant value = run(*w, QStringLiteral("result := %1;").arg(QLatin1String(c.read)));
        // Every read must come back as a QString, even for a null remark, never as an invalid
        // QVariant.
        EXPECT_EQ(value.typeId(), QMetaType::QString) << c.read << " of " << c.remark.toString().toStdString();
        EXPECT_EQ(value.toString(), c.expected) << c.read;
    }
    // Reset after the loop so the walk over head does not stay set for later formulas in this
    // window.
    w->model().setListWalk(nullptr);
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}

TEST_F(ScriptLibrary, NumbersReadFromTextThatIsNoNumberStopTheFormula)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    TClientDataSet &head = table(*w, "head");
    // Empty text reads as 0, surrounding blanks are ignored (" 12.5 " gives 12.5), and an exponent
    // is accepted. XFieldAsInt gives 12 for 12.5.
    const struct {
        const char *remark;
        double asFloat;
        int asInt;
    } numbers[] = {{"", 0, 0}, {" 12.5 ", 12.5, 12}, {"-3", -3, -3}, {"1e3", 1000, 1000}};
    for (const auto &c : numbers) {
        set(head, {{QStringLiteral("remark"), QString::fromUtf8(c.remark)}});
        EXPECT_DOUBLE_EQ(run(*w, QStringLiteral("result := XFieldAsFloat('head', 'remark');")).toDouble(), c.asFloat) << c.remark;
        EXPECT_EQ(run(*w, QStringLiteral("result := XFieldAsInt('head', 'remark');")).toInt(), c.asInt) << c.remark;
    }
    // None of the numeric reads above may log a makeFormula error.
    EXPECT_EQ(errorLogLines(QStringLiteral("makeFormula")), 0);

    set(head, {{QStringLiteral("remark"), QStringLiteral("十二")}});
    // For each read, text that is no number makes the whole formula fail. run returns -1 rather
    // than 0 + 1, and exactly one log line naming head.remark and the value is added beyond the
    // count taken in before.
    for (const char *read : {"XFieldAsFloat", "XFieldAsInt"}) {
        SCOPED_TRACE(read);
        const int before = errorLogLines(QStringLiteral("is not a valid"));
        EXPECT_EQ(run(*w, QStringLiteral("result := %1('head', 'remark') + 1;").arg(QLatin1String(read))).toInt(), -1)
            << "the formula fails instead of counting the text as 0";
        EXPECT_EQ(errorLogLines(QStringLiteral("head.remark: '十二' is not a valid")), before + 1);
    }
}

TEST_F(ScriptLibrary, AppendRowIsTheWindowsAppendRowAction)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    TClientDataSet &items = table(*w, "item");
    // The highest item_index is taken before the script runs, so the new row's number can be
    // predicted as highest + 1.
    const int before = items.recordCount();
    int highest = 0;
    for (items.first(); !items.eof(); items.next())
        highest = std::max(highest, items.fieldByName(QStringLiteral("item_index"))->asInteger());

    // The script appends a row, sets its quantity, posts it and reports the row count, which must
    // have grown by one.
    EXPECT_EQ(run(*w, QStringLiteral("XAppendRow('item'); XSetValue('item', 'order_quantity', 2); XPost('item');"
                                     "result := XRecordCount('item');"))
                  .toInt(),
              before + 1);
    // These checks read the dataset's current row, which the test expects to be the row just
    // appended.
    EXPECT_EQ(items.fieldByName(QStringLiteral("item_index"))->asInteger(), highest + 1) << "numbered as the action numbers";
    EXPECT_EQ(items.fieldByName(QStringLiteral("order_number"))->asInteger(), 1) << "belongs to the document";
    EXPECT_EQ(items.fieldByName(QStringLiteral("order_quantity"))->asFloat(), 2.0);

    // An unknown table adds no row, and the formula still goes on to return the count. One message
    // appears, captioned XGetValue and naming the table.
    EXPECT_EQ(run(*w, QStringLiteral("XAppendRow('nosuch'); result := XRecordCount('item');")).toInt(), before + 1);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("XGetValue|未找到数据集：nosuch")});
}

TEST_F(ScriptLibrary, UploadPutsTheFileIntoTheFileStore)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    const QString local = dir.filePath(QStringLiteral("local/报价.txt"));
    writeAll(local, QStringLiteral("报价单"));
    // Backslashes in the store path become folders, so '2024\3\f201k1报价.txt' lands at 2024/3/
    // under the store. Success returns 1.
    EXPECT_EQ(run(*w, QStringLiteral("result := XUploadFile('2024\\3\\f201k1报价.txt', %1);").arg(literal(local))).toInt(), 1);
    EXPECT_EQ(readAll(stored(QStringLiteral("2024/3/f201k1报价.txt"))), QStringLiteral("报价单"));

    // A local file that does not exist returns -1.
    EXPECT_EQ(run(*w, QStringLiteral("result := XUploadFile('2024\\x.txt', %1);").arg(literal(dir.filePath(QStringLiteral("none.txt"))))).toInt(), -1);
}

TEST_F(ScriptLibrary, DownloadForOpeningGoesIntoTheEmptiedScratchFolderAndNowhereElse)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    writeAll(stored(QStringLiteral("docs/manual.txt")), QStringLiteral("使用手册"));
    const QString scratch = scratchFilesFolder();
    // The scratch folder is tmp/files under the session's work_dir.
    EXPECT_EQ(scratch, QDir(Session().work_dir).filePath(QStringLiteral("tmp/files")));
    const QString failed = QStringLiteral("下载文件失败，可能原因为系统忙，请稍候重试");
    const struct {
        const char *server, *toPath, *fileName;
        int result;
        QString landsAt;  // below the scratch folder; empty: nothing fetched
        QString message;  // the text shown, empty: none
    } cases[] = {
        {"docs\\manual.txt", "", "manual.txt", 1, QStringLiteral("manual.txt"), {}},
        {"docs\\manual.txt", "副本.txt", "manual.txt", 1, QStringLiteral("副本.txt"), {}},
        {"docs\\manual.txt", "sub\\copy.txt", "manual.txt", 1, QStringLiteral("sub/copy.txt"), {}},
        {"docs\\none.txt", "", "none.txt", -1, {}, failed},
        {"docs\\manual.txt", "", "..\\..\\evil.txt", -1, {}, QStringLiteral("文件名不正确：..\\..\\evil.txt")},
        {"docs\\manual.txt", "sub/../../../evil.txt", "manual.txt", -1, {}, QStringLiteral("文件名不正确：sub/../../../evil.txt")},
    };
    for (const auto &c : cases) {
        // earlier.txt is rewritten before every case, so each case can check whether the folder
        // was emptied.
        writeAll(QDir(scratch).filePath(QStringLiteral("earlier.txt")), QStringLiteral("上次的"));
        presenter.messages.clear();
        opened.clear();
        // Mode 3 is the one that fetches into the scratch folder and then opens the result, as the
        // opened checks below show.
        const QString formula = QStringLiteral("result := XDownloadFile(%1, %2, %3, 3);")
                                    .arg(literal(QLatin1String(c.server)), literal(QString::fromUtf8(c.toPath)), literal(QString::fromUtf8(c.fileName)));
        EXPECT_EQ(run(*w, formula).toInt(), c.result) << c.toPath << ' ' << c.fileName;
        // Each message is the window caption, a '|' and the text.
        EXPECT_EQ(presenter.messages, c.message.isEmpty() ? QStringList() : QStringList{w->windowCaption() + QLatin1Char('|') + c.message})
            << c.fileName;
        // Failed and refused downloads open nothing.
        if (c.landsAt.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << c.fileName;
        } else {
            const QString target = QDir(scratch).filePath(c.landsAt);
            EXPECT_EQ(readAll(target), QStringLiteral("使用手册")) << c.toPath;
            EXPECT_EQ(opened, QStringList{target}) << "opened with the desktop's program";
            EXPECT_FALSE(QFile::exists(QDir(scratch).filePath(QStringLiteral("earlier.txt")))) << "the folder is emptied first";
        }
    }
    // After all cases, nothing has been written beside or above the scratch folder. earlier.txt is
    // still present because the last case was refused before the folder was emptied.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("evil.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("tmp/evil.txt"))));
    EXPECT_TRUE(QFile::exists(QDir(scratch).filePath(QStringLiteral("earlier.txt")))) << "a refused name leaves the folder alone";
}

TEST_F(ScriptLibrary, DownloadToAChosenPlaceAsksBeforeOverwriting)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    writeAll(stored(QStringLiteral("docs/plan.pdf")), QStringLiteral("新版"));
    const QString target = dir.filePath(QStringLiteral("chosen/plan.pdf"));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("chosen"))));
    QString proposed, filter, chosen;
    // Replaces the save dialog. It records the proposed name and filter and returns chosen, where
    // an empty string stands for a cancelled dialog.
    fileDialogs().saveFile = [&](QWidget *, const QString &name, const QString &f, int *) {
        proposed = name;
        filter = f;
        return chosen;
    };
    const QString ask = w->windowCaption() + QStringLiteral("|文件已经存在，是否要覆盖？");
    const struct {
        int flag;
        bool dialogCancelled, targetExists;
        int answer;
        int result;
        QString content;   // of the target afterwards
        QStringList shown;
        bool opened;
    } cases[] = {
        {1, false, false, kt::foundation::IDOK, 1, QStringLiteral("新版"), {}, false},
        {2, false, false, kt::foundation::IDOK, 1, QStringLiteral("新版"), {}, true},
        {1, false, true, kt::foundation::IDCANCEL, -1, QStringLiteral("旧版"), {ask}, false},
        {2, false, true, kt::foundation::IDOK, 1, QStringLiteral("新版"), {ask}, true},
        {1, true, true, kt::foundation::IDOK, -1, QStringLiteral("旧版"), {}, false},
    };
    for (const auto &c : cases) {
        // Removed each time so a file left by an earlier case does not count as existing.
        QFile::remove(target);
        if (c.targetExists)
            writeAll(target, QStringLiteral("旧版"));
        chosen = c.dialogCancelled ? QString() : target;
        presenter.answer = c.answer;
        presenter.messages.clear();
        opened.clear();
        EXPECT_EQ(run(*w, QStringLiteral("result := XDownloadFile('docs\\plan.pdf', '', '计划.pdf', %1);").arg(c.flag)).toInt(), c.result)
            << c.flag << ' ' << c.targetExists;
        // The proposed name is the fileName argument, and the filter is built from its extension:
        // "pdf (*.pdf)|*.pdf".
        EXPECT_EQ(proposed, QStringLiteral("计划.pdf"));
        EXPECT_EQ(filter, QStringLiteral("pdf (*.pdf)|*.pdf"));
        // "<missing>" is expected only when there was no target beforehand and the download
        // failed.
        EXPECT_EQ(readAll(target), c.targetExists || c.result > 0 ? c.content : QStringLiteral("<missing>")) << c.flag;
        EXPECT_EQ(presenter.messages, c.shown) << c.flag << ' ' << c.targetExists;
        EXPECT_EQ(opened, c.opened ? QStringList{target} : QStringList()) << c.flag;
    }
}

TEST(ScratchFiles, NamesStayInsideTheFolder)
{
    const QString folder = QStringLiteral("/work/client/tmp/files");
    const struct {
        const char *name;
        // Surrounding blanks are trimmed, backslashes become slashes and ".." is resolved; a
        // result inside the folder is accepted. Refused are empty names, "." and "..", names that
        // climb out, absolute, UNC and drive paths, and "../files2", which shares the folder's
        // prefix but is a sibling.
        const char *path; // "" refused
    } cases[] = {
        {"a.txt", "/work/client/tmp/files/a.txt"},
        {" 报价.xls ", "/work/client/tmp/files/报价.xls"},
        {"sub\\a.txt", "/work/client/tmp/files/sub/a.txt"},
        {"sub/../b.txt", "/work/client/tmp/files/b.txt"},
        {"", ""},
        {".", ""},
        {"..", ""},
        {"..\\a.txt", ""},
        {"sub/../../a.txt", ""},
        {"/etc/passwd", ""},
        {"\\\\server\\share\\a.txt", ""},
        {"C:\\Windows\\a.txt", ""},
        {"../files2/a.txt", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pathInsideFolder(folder, QString::fromUtf8(c.name)), QString::fromUtf8(c.path)) << c.name;
}

TEST_F(ScriptLibrary, EditValueChangedRunsTheComponentsHandlingOnceWhateverTheGate)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    DocumentModel &d = w->model();
    // The quantity column's formula counts its runs in a variable of the type.
    const int quantity = w->findComByName(QStringLiteral("col_order_quantity"));
    ASSERT_GT(quantity, 0);
    ASSERT_TRUE(d.locateComponent(quantity));
    // The quantity column's formula is rewritten to add one to load_count, and the count starts at
    // 0, so runs() tells how often the component's handling ran.
    kt::model::writeComponentColumn(d.cds_clone_component, "variable_formula",
                                    QStringLiteral("XSetValue('var', 'load_count', XFieldAsInt('var', 'load_count') + 1); result := 1;"));
    auto runs = [&] { return d.findVarValueByName(QStringLiteral("load_count")).toInt(); };
    d.aForm_Var[size_t(d.findVarByName(QStringLiteral("load_count")))].value = 0;

    // The arguments are the operation name, the component number and four zeros.
    const std::vector<QVariant> call{QStringLiteral("editvaluechanged"), quantity, 0, 0, 0, 0};
    // Whether bOrderEditValueChanged is false or true, the handling runs exactly once. The flag
    // comes back unchanged and bOrderStartScroll stays set.
    for (const bool gate : {false, true}) {
        d.bOrderEditValueChanged = gate;
        d.bOrderStartScroll = true;
        const int before = runs();
        d.callWindowFunction(QStringLiteral("XFUNCTION"), call);
        EXPECT_EQ(runs(), before + 1) << "gate " << gate;
        EXPECT_EQ(d.bOrderEditValueChanged, gate) << "the gate is put back";
        EXPECT_TRUE(d.bOrderStartScroll);
    }
    // From a formula, which shuts the gate while it runs.
    const int before = runs();
    // Called from a formula, the handling also runs once, and gateOpen() is true again once the
    // formula ends.
    EXPECT_EQ(run(*w, QStringLiteral("XFunction('editvaluechanged', %1, 0, 0, 0, 0); result := XFieldAsInt('var', 'load_count');").arg(quantity))
                  .toInt(),
              before + 1);
    EXPECT_TRUE(d.gateOpen()) << "open again after the formula";
    EXPECT_EQ(errorLogLines(QStringLiteral("makeFormula")), 0);
}

TEST_F(ScriptLibrary, MdiModifyOpensTheDocumentAsAChildOrNothing)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    // The tab count is taken before the call, so exactly one new page can be checked for.
    const int tabs = main->mainPage()->count();
    const int grid = w->findComByName(QStringLiteral("grid_items"));
    ASSERT_TRUE(w->model().locateComponent(grid)); // the component the script runs for

    // Opens document 1 of type 201 as a new tab. The child is another window whose parent form is
    // w, and it records the parent's order type and the component located at 330.
    EXPECT_EQ(run(*w, QStringLiteral("XFunction('mdi_modify', 201, 1, 0, 0, 0); result := 1;")).toInt(), 1);
    ASSERT_EQ(main->mainPage()->count(), tabs + 1);
    auto *child = qobject_cast<TKTOrder *>(main->hostedWindow(main->pageTag(main->mainPage()->currentIndex())));
    ASSERT_TRUE(child);
    EXPECT_NE(child, w);
    EXPECT_EQ(child->fParent_form, w);
    EXPECT_EQ(child->model().iOrder_number, 1);
    EXPECT_EQ(child->model().iParent_order_type_number, 201);
    EXPECT_EQ(child->model().iParent_Component_number, grid);

    presenter.messages.clear();
    // Document 999 does not load: a message appears under the caption 采购订单, no tab is added, and
    // the formula still returns 1.
    EXPECT_EQ(run(*w, QStringLiteral("XFunction('mdi_modify', 201, 999, 0, 0, 0); result := 1;")).toInt(), 1);
    EXPECT_EQ(presenter.messages, QStringList{QStringLiteral("采购订单|该记录不存在")});
    EXPECT_EQ(main->mainPage()->count(), tabs + 1) << "a document that cannot be loaded leaves no window";
}

TEST_F(ScriptLibrary, NamedOperationsOfLaterSubjectsSaySoAndFailWhileTheOthersAnswer)
{
    TKTOrder *w = order();
    ASSERT_TRUE(w);
    // The inserted ss_fr3 row makes '采购订单格式' a known name for the print cases.
    sql(QStringLiteral("insert into ss_fr3 (fr3_number, fr3_name) values (91, '采购订单格式')"));
    const QString caption = w->windowCaption() + QLatin1Char('|');
    const struct {
        int connectType;
        bool messageServer;
        const char *call;
        int result;
        QString shown; // empty: nothing
    } cases[] = {
        {ConnectType::Firebird, false, "'sendmessage', '7', '8,9', '201', '到货了', 0", -1, caption + QStringLiteral("单机版软件不支持即时消息模式")},
        {ConnectType::Remote, false, "'sendmessage', '7', '8,9', '201', '到货了', 0", -1, caption + QStringLiteral("未连接到消息服务器，无法通知对方接收消息。")},
        {ConnectType::Remote, true, "'sendmessage', '7', '8,9', '201', '到货了', 0", -1, {}}, // no endpoint to send through
        {ConnectType::Firebird, false, "'print', '采购订单格式', '1', 0, 0, 0", -1, caption + QStringLiteral("不是报表模板文件")},
        {ConnectType::Firebird, false, "'print', '采购订单', '0', 0, 0, 0", 1, {}},
        {ConnectType::Firebird, false, "'print', '没有的格式', '1', 0, 0, 0", -1, {}},
        {ConnectType::Firebird, false, "'print', 'x'' or ''1''=''1', '1', 0, 0, 0", -1, {}},
        {ConnectType::Firebird, false, "'update_database', 'D:\\update', 0, 0, 0, 0", -1, QStringLiteral("系统更新|无法读取更新文件D:\\update")},
        {ConnectType::Firebird, false, "'check_stock', 0, 0, 0, 0, 0", 1, {}},
        {ConnectType::Firebird, false, "'rebuild_fifo', '', 0, 0, 0, 0", 1, {}},
        {ConnectType::Firebird, false, "'rebuild_fifo', '1 or 1=1', 0, 0, 0, 0", -1, {}},
    };
    for (const auto &c : cases) {
        Session().connect_type = c.connectType;
        main->bMessageConnected = c.messageServer;
        presenter.messages.clear();
        EXPECT_EQ(run(*w, QStringLiteral("result := XFunction(%1);").arg(QString::fromUtf8(c.call))).toInt(), c.result) << c.call;
        EXPECT_EQ(presenter.messages, c.shown.isEmpty() ? QStringList() : QStringList{c.shown}) << c.call;
    }
    Session().connect_type = ConnectType::Firebird;
    // No case may log the 还不提供 text.
    EXPECT_EQ(errorLogLines(QStringLiteral("还不提供")), 0) << "every operation was answered";

    // Operations without a failure of their own stay quiet; an unknown one fails the formula.
    presenter.messages.clear();
    // set_largefile_timeout leaves the earlier result of 7 in place. An unknown operation makes
    // the formula return -1 and logs its name once.
    EXPECT_EQ(run(*w, QStringLiteral("result := 7; XFunction('set_largefile_timeout', 0, 0, 0, 0, 0);")).toInt(), 7);
    EXPECT_EQ(run(*w, QStringLiteral("result := 7; XFunction('no_such_operation', 0, 0, 0, 0, 0);")).toInt(), -1);
    EXPECT_EQ(errorLogLines(QStringLiteral("no_such_operation")), 1);
    EXPECT_TRUE(presenter.messages.isEmpty()) << messages().toStdString();
}
