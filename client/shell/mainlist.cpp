/*
 * Builds and runs the client's start page. The constructor sets the page colour, the caption and
 * link labels, the pop-up menus, the company and version captions and a 20-second clock. initData
 * later loads the entries the role may see into cds_main, makes one block per type-1 row along the
 * bar, and fills each block's slots either from its headers and entries or, for block 10000, as a
 * fixed set of custom slots. Clicking a block hides the previous block's slots and shows its own.
 * Clicking a slot reads its type from the object name and opens a window, document or web link.
 * Every slot handler finds its block and slot by index when its signal fires.
 */
#include "client/shell/mainlist.h"
#include "client/data/dahelpers.h"
#include "client/foundation/messages.h"
#include "client/foundation/session.h"
#include "client/shell/mainwindow.h"
#include "client/shell/menutexts.h"
#include "client/shell/menuwidgets.h"
#include "client/shell/progresswindow.h"
#include "client/shell/weblinks.h"
#include "client/shell/windowopeners.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>

namespace kt::shell {

using foundation::Session;

namespace {

// The page colour, used when no background picture is loaded.
const QColor kPageColour(16, 134, 74);

QString num(int n)
{
    return QString::number(n);
}

// Headers and entries of the menu, in main_number order.
struct MenuRow {
    int number = 0;
    QString caption;
};

// Walks the whole dataset, moving its cursor to the end, and keeps the rows of the given
// type_number. A parent of zero or more also requires that parent_number. Rows come back in
// dataset order, which loadMenuEntries sorts by main_number. An inactive dataset gives no rows.
std::vector<MenuRow> menuRows(dataset::TClientDataSet &cds, int type, int parent = -1)
{
    std::vector<MenuRow> rows;
    if (!cds.active())
        return rows;
    for (cds.first(); !cds.eof(); cds.next()) {
        if (cds.fieldByName(QStringLiteral("type_number"))->asInteger() != type)
            continue;
        if (parent >= 0 && cds.fieldByName(QStringLiteral("parent_number"))->asInteger() != parent)
            continue;
        rows.push_back({cds.fieldByName(QStringLiteral("main_number"))->asInteger(),
                        cds.fieldByName(QStringLiteral("main_caption"))->asString()});
    }
    return rows;
}

} // namespace

// Only the fixed parts are built here; the blocks and entries wait for initData.
TMain_List::TMain_List(TMainFrmOne *mainWindow)
    : TTemplateMDIForm(mainWindow, QStringLiteral("系统主菜单"))
{
    FormCreate();
}

TMain_List::~TMain_List() = default;

// ------------------------------------------------------------ creation

void TMain_List::FormCreate()
{
    bNeedUpdateMain = false;
    bMain_Custom = false;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kPageColour);
    setPalette(pal);

    cxImage1 = new QLabel(this);
    cxImage1->setScaledContents(true);
    cxImage1->hide();

    createLabels();
    createPopupMenus();
    connectLinks();

    main_caption1->setText(Session.company_name);
    const dataset::TClientDataSet &company = mainWindow()->data.cds_company;
    // The stamp field is only looked up when the company set is open and has a row; otherwise an
    // invalid QDateTime goes to the caption.
    const dataset::TField *stamp = company.active() && !company.isEmpty() ? company.findField(QStringLiteral("fm_update_datetime")) : nullptr;
    main_caption2->setText(versionCaptionText(stamp ? stamp->asDateTime() : QDateTime(), Session.connect_type == foundation::ConnectType::Firebird));
    main_caption1->adjustSize();
    main_caption2->adjustSize();
    m_clockShift = Session.os_version < 6 ? 15 : 0;
    loadBackground();

    Timer1 = new QTimer(this);
    Timer1->setInterval(20000);
    connect(Timer1, &QTimer::timeout, this, &TMain_List::updateClock);
    Timer1->start();
    // Called once directly so the clock shows before the first 20-second tick.
    updateClock();
}

QFont TMain_List::captionFont(int pointSize, bool bold) const
{
    QFont f = font();
    // A blank font name keeps the widget's own family.
    if (!Session.font_name.trimmed().isEmpty())
        f.setFamily(Session.font_name);
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

TMenuLabel *TMain_List::newCaption(int pixelHeight, bool bold)
{
    auto *label = new TMenuLabel(this);
    QFont f = captionFont(9, bold);
    // The pixel size replaces the 9-point size. Callers that later set another captionFont replace
    // both.
    f.setPixelSize(pixelHeight);
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    // A translucent background lets the page colour or background picture show through the label.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->show(); // the page is on screen already: new children show only when told
    return label;
}

void TMain_List::createLabels()
{
    block_caption = newCaption(24, true);
    main_caption1 = newCaption(24, true);
    main_caption2 = newCaption(15);
    lb_time = newCaption(27);
    lb_employee_name = newCaption(15);

    // Each link starts as a caption and then gets an 11-point bold underlined font. The
    // unread-message, reminder and warning links start hidden.
    auto link = [this](const QString &text, int tag, bool visible) {
        TMenuLabel *label = newCaption(15, true);
        QFont f = captionFont(11, true);
        f.setUnderline(true);
        label->setFont(f);
        label->setText(text);
        label->setCursor(Qt::PointingHandCursor);
        label->setProperty("tag", tag);
        label->adjustSize();
        label->setVisible(visible);
        return label;
    };
    lb_message = link(QStringLiteral("发 送 消 息"), 268, true);
    lb_unread_message = link(QString(), 0, false);
    lb_remind = link(QStringLiteral("今 天 提 醒"), 0, false);
    lb_todo = link(QStringLiteral("待 办 业 务"), 236, true);
    lb_change_passwd = link(QStringLiteral("个 人 设 置"), 235, true);
    lb_warning = link(QStringLiteral("预   警"), 0, false);

    // The object names let these labels be found by name with findChild.
    const std::pair<QWidget *, const char *> names[] = {
        {block_caption, "block_caption"}, {main_caption1, "main_caption1"}, {main_caption2, "main_caption2"},
        {lb_time, "lb_time"}, {lb_employee_name, "lb_employee_name"}, {lb_message, "lb_message"},
        {lb_unread_message, "lb_unread_message"}, {lb_remind, "lb_remind"}, {lb_todo, "lb_todo"},
        {lb_change_passwd, "lb_change_passwd"}, {lb_warning, "lb_warning"}};
    for (const auto &[widget, name] : names)
        widget->setObjectName(QLatin1String(name));
}

void TMain_List::createPopupMenus()
{
    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("添加到主界面常用功能"));
    N1->setVisible(false);
    // The actions use m_popupNumber, which the slot's context-menu handler sets just before the
    // menu pops up.
    connect(N1, &QAction::triggered, this, [this] { N1Click(m_popupNumber); });

    PopupMenu2 = new QMenu(this);
    N2 = PopupMenu2->addAction(QStringLiteral("上移"));
    N3 = PopupMenu2->addAction(QStringLiteral("下移"));
    MenuItem1 = PopupMenu2->addAction(QStringLiteral("从常用功能列表中清除"));
    connect(N2, &QAction::triggered, this, [this] { N2Click(m_popupNumber); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(m_popupNumber); });
    connect(MenuItem1, &QAction::triggered, this, [this] { MenuItem1Click(m_popupNumber); });
}

void TMain_List::loadBackground()
{
    // Names are tried in this order in the current directory. Only the first file that exists is
    // loaded; if it fails to load, later names are not tried.
    for (const char *name : {"main.bmp", "main.jpg", "main.jpeg"}) {
        const QString path = QDir::current().filePath(QLatin1String(name));
        if (!QFileInfo::exists(path))
            continue;
        QPixmap picture;
        if (!picture.load(path))
            return; // an unreadable picture leaves the page colour
        QPalette pal = palette();
        // With a picture, the window colour becomes the application palette's Mid colour instead
        // of the page green.
        pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::Mid));
        setPalette(pal);
        cxImage1->setPixmap(picture);
        // The picture takes the page's current size and is lowered beneath every other child.
        cxImage1->setGeometry(rect());
        cxImage1->lower();
        cxImage1->show();
        return;
    }
}

void TMain_List::initData()
{
    // The page stays hidden while it is built, with a progress window over the main window
    // meanwhile.
    hide();
    TLoadFrmProgress progress(QStringLiteral("正在载入数据 ..."), mainWindow());
    progress.show();
    progress.setPosition(63);
    mainWindow()->fm_main_list = this;
    lb_employee_name->setText(Session.employee_name);
    lb_employee_name->adjustSize();
    updateClock();

    loadMenuEntries();
    loadPictures();

    // aBlock gets its final size before any block is created, because the handlers made in
    // createMainBlock look blocks up by index.
    const std::vector<MenuRow> blockRows = menuRows(cds_main, 1);
    iBlock_Length = int(blockRows.size());
    aBlock.assign(size_t(iBlock_Length), TKTBlock{});
    // Sizes and areas must be chosen first, since createMainBlock and the slot builders read
    // m_sizes.
    chooseSizes();
    placeAreas();
    for (int i = 0; i < iBlock_Length; ++i) {
        const MenuRow &row = blockRows[size_t(i)];
        // Blocks stand side by side. For example, with a big picture width of 80 and a spacing of
        // 10, the block at index 2 starts at left 180.
        createMainBlock(i * (m_sizes.iBlock_pic_big_width + m_sizes.iBlock_pic_space), m_sizes.iBlock_pic_small_top, i, row.number,
                        row.caption);
        // The custom block gets 44 empty slots, which createMainPage fills. Its presence sets
        // bMain_Custom and shows the pop-up action that adds an entry to it.
        if (row.number == kCustomBlock) {
            aBlock[size_t(i)].length = kCustomSlots;
            aBlock[size_t(i)].aKTList.assign(kCustomSlots, TKTList{});
            bMain_Custom = true;
            createMainPage();
            N1->setVisible(true);
        } else {
            fillBlockList(i);
        }
    }
    m_built = true;

    // The first block in main_number order is chosen as the starting block.
    if (!aBlock.empty())
        BlockClick(aBlock.front().img);
    placeHeaderLabels();

    initMessage();
    if (mainWindow()->data.roleFlag(QStringLiteral("f_show_warning")) > 0)
        MainWarning(false);
    if (mainWindow()->data.roleFlag(QStringLiteral("f_show_remind")) > 0)
        MainRemind(false, &progress);

    progress.close();
    showLab();
    show();
    // The page is laid out once more now that it is visible.
    FormResize();
    // Only the application server's clients talk to a message server.
    if (Session.connect_type == foundation::ConnectType::Remote)
        mainWindow()->changeMessageStatus();
}

// The entries the user may open: all visible ones for a role with every
// menu, otherwise those pv_main grants (block 10000 always). A role that lost
// an entry also loses it from its users' history and favourites.
void TMain_List::loadMenuEntries()
{
    const QString role = Session.role_number;
    const QString e = num(Session.employee_number);
    // Nothing matches the join with field_template on 1=0, so the picture columns and show_top
    // come back null on every row.
    const QString columns = QStringLiteral(
        " select a.main_number,a.main_caption,a.parent_number,a.type_number,a.function_name,a.order_type_number,a.main_image_number,"
        " a.main_web_address,"
        " x.col_image as main_image32,x.col_image as main_image48,x.col_image as main_image64,x.col_image as main_image72,"
        " x.col_int as show_top ");
    // A role whose f_all_menu flag is below 1 sees only the entries pv_main lets it view.
    if (mainWindow()->data.roleFlag(QStringLiteral("f_all_menu")) < 1) {
        data::GetData(cds_main, columns + QStringLiteral(" from ss_main as a ")
                                    + QStringLiteral(" left join pv_main as c on c.main_number=a.main_number and c.role_number=") + role
                                    + QStringLiteral(" left join field_template as x on 1=0")
                                    + QStringLiteral(" where (c.f_view>0 and (a.f_invisible is null or a.f_invisible=0))  ")
                                    + QStringLiteral("  or a.main_number=10000") + QStringLiteral(" order by a.main_number"));
        // The same delete runs on the history table and the custom table. It drops this employee's
        // rows whose entry has a null or zero f_view for the role, or no longer exists in ss_main.
        for (const char *table : {"ss_main_history", "ss_main_custom"}) {
            const QString t = QLatin1String(table);
            data::RunSql(QStringLiteral(" delete from ") + t + QStringLiteral(" where employee_number=") + e + Session.enterprise_filter
                         + QStringLiteral(" and main_number in (") + QStringLiteral(" select a.main_number ") + QStringLiteral(" from ")
                         + Session.function_prefix + t + Session.function_args + QStringLiteral(" as a") + QStringLiteral(" left join ")
                         + Session.function_prefix + QStringLiteral("pv_main") + Session.function_args
                         + QStringLiteral(" as b on b.role_number=") + role + QStringLiteral(" and b.main_number=a.main_number")
                         + QStringLiteral(" left join ss_main as c on c.main_number=a.main_number")
                         + QStringLiteral(" where b.f_view is null or b.f_view =0 or c.main_number is null ") + QStringLiteral(" )"));
        }
    } else {
        // A role with every menu sees each entry that is not marked invisible.
        data::GetData(cds_main, columns + QStringLiteral(" from ss_main as a  left join field_template as x on 1=0")
                                    + QStringLiteral(" where a.f_invisible is null or a.f_invisible=0")
                                    + QStringLiteral(" order by a.main_number"));
    }
}

// ------------------------------------------------------------ blocks and slots

void TMain_List::createMainBlock(int i_left, int i_top, int i_block_index, int i_main_number, const QString &s_main_caption)
{
    TKTBlock &block = aBlock[size_t(i_block_index)];
    block.main_number = i_main_number;
    block.left = i_left;
    block.top = i_top;
    block.img = new TMenuPicture(&cds_pic, this);
    block.img->setObjectName(QStringLiteral("com_block_") + num(i_main_number));
    // The tag holds the entry number, which BlockClick uses to find the block.
    block.img->setProperty("tag", i_main_number);
    block.img->setToolTip(s_main_caption);
    block.img->resize(m_sizes.iBlock_pic_small_width, m_sizes.iBlock_pic_small_height);
    block.img->setDataField(m_sizes.sBlock_pic_small_field + num(i_main_number));
    block.lab = newCaption(15, true);
    block.lab->setFont(captionFont(m_sizes.iBlock_label_small_size, true));
    block.lab->setText(s_main_caption);
    block.lab->setProperty("tag", i_main_number);
    block.lab->setCursor(Qt::PointingHandCursor);
    block.lab->adjustSize();

    // The handlers capture the block's index, not a reference, and look the block up in aBlock
    // each time they fire.
    connect(block.img, &TMenuLabel::clicked, this, [this, i_block_index] { BlockClick(aBlock[size_t(i_block_index)].img); });
    connect(block.lab, &TMenuLabel::clicked, this, [this, i_block_index] { BlockClick(aBlock[size_t(i_block_index)].img); });
    connect(block.img, &TMenuLabel::entered, this, [this, i_block_index] { ImageMouseEnter(aBlock[size_t(i_block_index)]); });
    connect(block.img, &TMenuLabel::left, this, [this, i_block_index] { ImageMouseLeave(aBlock[size_t(i_block_index)]); });
    connect(block.img, &TMenuLabel::pressed, this, [this, i_block_index] { ImageMouseDown(aBlock[size_t(i_block_index)]); });
    connect(block.img, &TMenuLabel::released, this, [this, i_block_index] { ImageMouseUp(aBlock[size_t(i_block_index)]); });
    placeBlock(block);
    block.img->show();
    block.lab->show();
}

// The columns of an ordinary block: each header with its entries below it.
void TMain_List::fillBlockList(int i_block_index)
{
    TKTBlock &block = aBlock[size_t(i_block_index)];
    // Headers are type-2 rows whose parent is this block, and entries are type-3 rows whose parent
    // is a header. The slot count is headers plus entries. For example, two headers with 3 and 4
    // entries give 9 slots: a header in slot 0, entries in 1 to 3, a header in 4, entries in 5 to
    // 8.
    const std::vector<MenuRow> headers = menuRows(cds_main, kSlotHeader, block.main_number);
    std::vector<std::vector<MenuRow>> entries;
    size_t slotCount = headers.size();
    for (const MenuRow &header : headers) {
        entries.push_back(menuRows(cds_main, kSlotEntry, header.number));
        slotCount += entries.back().size();
    }
    block.aKTList.assign(slotCount, TKTList{});
    block.length = int(slotCount);
    int slot = 0;
    for (size_t k = 0; k < headers.size(); ++k) {
        // Column k starts at k times iList_v_space. Its header sits one row spacing down, and its
        // entries start at two.
        const int left = int(k) * m_sizes.iList_v_space;
        createMainList(i_block_index, slot++, left, m_sizes.iList_h_space, headers[k].number, headers[k].caption);
        int row = 2;
        for (const MenuRow &entry : entries[k])
            createMainButton(i_block_index, slot++, left, row++ * m_sizes.iList_h_space, entry.number, kSlotEntry, entry.caption);
    }
}

void TMain_List::createMainList(int i_block_index, int i_slot, int i_left, int i_top, int i_main_number, const QString &s_main_caption)
{
    TKTList &slot = aBlock[size_t(i_block_index)].aKTList[size_t(i_slot)];
    slot = TKTList{};
    slot.main_number = i_main_number;
    slot.type_number = kSlotHeader;
    slot.left = i_left;
    slot.top = i_top;
    slot.lab = newCaption(15, true);
    slot.lab->setFont(captionFont(m_sizes.iList_label_big_size, true));
    slot.lab->setObjectName(QStringLiteral("com_list_") + num(i_main_number));
    slot.lab->setProperty("tag", i_main_number);
    slot.lab->setText(s_main_caption);
    slot.lab->adjustSize();
    // Headers stay hidden until their block is chosen; placeSlot gives their position.
    slot.lab->hide();
    placeSlot(slot);
}

void TMain_List::createMainButton(int i_block_index, int i_slot, int i_left, int i_top, int i_main_number, int i_type,
                                  const QString &s_main_caption, const QString &file_ext)
{
    TKTList &slot = aBlock[size_t(i_block_index)].aKTList[size_t(i_slot)];
    slot = TKTList{};
    slot.main_number = i_main_number;
    slot.type_number = i_type;
    slot.left = i_left;
    slot.top = i_top;
    // The object name carries the number and type. For example, entry 123 of type 3 gives
    // "com_button_123_type3", which ItemClick parses back.
    const QString suffix = num(i_main_number) + QStringLiteral("_type") + num(i_type);

    slot.img = new TMenuPicture(&cds_pic, this);
    slot.img->setObjectName(QStringLiteral("com_button_") + suffix);
    slot.img->setProperty("tag", i_main_number);
    slot.img->resize(m_sizes.iList_pic_small_width, m_sizes.iList_pic_small_height);
    // Web links use a "w"-prefixed picture field. File announcements use a field chosen from the
    // file extension, and every other type uses the entry number.
    if (i_type == kSlotWebLink)
        slot.img->setDataField(QStringLiteral("w") + m_sizes.sList_pic_small_field + num(i_main_number));
    else if (i_type == kSlotFile)
        slot.img->setDataField(filePictureField(m_sizes.sList_pic_small_field, file_ext));
    else
        slot.img->setDataField(m_sizes.sList_pic_small_field + num(i_main_number));

    slot.lab = newCaption(15);
    slot.lab->setFont(captionFont(m_sizes.iList_label_small_size));
    slot.lab->setObjectName(QStringLiteral("com_label_") + suffix);
    slot.lab->setProperty("tag", i_main_number);
    slot.lab->setText(QStringLiteral("  ") + s_main_caption);
    slot.lab->setCursor(Qt::PointingHandCursor);
    slot.lab->adjustSize();
    slot.img->hide();
    slot.lab->hide();

    // Looks up the slot each time the lambda is called, so a handler acts on whatever the slot
    // holds when its signal fires.
    const auto slotAt = [this, i_block_index, i_slot]() -> TKTList & { return aBlock[size_t(i_block_index)].aKTList[size_t(i_slot)]; };
    connect(slot.img, &TMenuLabel::clicked, this, [this, slotAt] { ItemClick(slotAt().img); });
    connect(slot.lab, &TMenuLabel::clicked, this, [this, slotAt] { ItemClick(slotAt().lab); });
    connect(slot.img, &TMenuLabel::entered, this, [this, slotAt] { ListImageMouseEnter(slotAt()); });
    connect(slot.img, &TMenuLabel::left, this, [this, slotAt] { ListImageMouseLeave(slotAt()); });
    // Entries get the menu that adds them to the favourites, and favourites get the menu that
    // moves or removes them. Other slot types get no pop-up.
    QMenu *popup = i_type == kSlotEntry ? PopupMenu1 : i_type == kSlotFavourite ? PopupMenu2 : nullptr;
    if (popup) {
        for (TMenuLabel *control : {static_cast<TMenuLabel *>(slot.img), slot.lab}) {
            connect(control, &TMenuLabel::contextMenuAt, this, [this, popup, i_main_number](const QPoint &at) {
                m_popupNumber = i_main_number;
                // The add-to-favourites menu only pops up while its action is visible, that is,
                // once a custom block exists.
                if (!popup->isEmpty() && (popup != PopupMenu1 || N1->isVisible()))
                    popup->popup(at);
            });
        }
    }
    placeSlot(slot);
}

// Deletes the slot's widgets (deleting null is harmless) and leaves an empty slot behind.
void TMain_List::clearSlot(TKTList &slot)
{
    delete slot.img;
    delete slot.lab;
    slot = TKTList{};
}

void TMain_List::setSlotsVisible(const TKTBlock &block, bool visible)
{
    for (const TKTList &slot : block.aKTList) {
        // Empty slots are skipped, and a header's picture is never shown.
        if (slot.type_number == kSlotEmpty)
            continue;
        if (slot.lab)
            slot.lab->setVisible(visible);
        if (slot.img && slot.type_number != kSlotHeader)
            slot.img->setVisible(visible);
    }
}

int TMain_List::blockIndex(int i_main_number) const
{
    for (size_t i = 0; i < aBlock.size(); ++i)
        if (aBlock[i].main_number == i_main_number)
            return int(i);
    return -1;
}

QString TMain_List::entryCaption(int i_main_number) const
{
    // locate moves the dataset cursor, which needs a non-const dataset.
    auto &cds = const_cast<dataset::TClientDataSet &>(cds_main);
    if (!cds.active() || !cds.locate(QStringLiteral("main_number"), i_main_number))
        return {};
    return cds.fieldByName(QStringLiteral("main_caption"))->asString();
}

bool TMain_List::isFavourite(int i_main_number) const
{
    const int custom = blockIndex(kCustomBlock);
    if (custom < 0)
        return false;
    for (const TKTList &slot : aBlock[size_t(custom)].aKTList)
        if (slot.type_number == kSlotFavourite && slot.main_number == i_main_number)
            return true;
    return false;
}

// ------------------------------------------------------------ clicks

void TMain_List::BlockClick(QWidget *sender)
{
    if (!sender)
        return;
    // abs() lets a negative tag find the same block as its positive value.
    const int number = std::abs(sender->property("tag").toInt());
    const int index = blockIndex(number);
    if (index < 0)
        return;
    // The custom page is rebuilt only when the user switches to it from another block while
    // bNeedUpdateMain is set.
    if (number == kCustomBlock && number != iCurrent_block_number && bNeedUpdateMain) {
        createMainPage();
        bNeedUpdateMain = false;
    }
    block_caption->setText(blockCaptionText(aBlock[size_t(index)].lab->text()));
    block_caption->adjustSize();
    placeHeaderLabels();
    // The range check covers the first click, when no block is current yet and the index is still
    // -1.
    if (iCurrent_block_index >= 0 && iCurrent_block_index < int(aBlock.size()))
        setSlotsVisible(aBlock[size_t(iCurrent_block_index)], false);
    loadBlock(number);
    iCurrent_block_number = number;
    iCurrent_block_index = index;
}

void TMain_List::loadBlock(int i_block_number)
{
    const int index = blockIndex(i_block_number);
    if (index >= 0)
        setSlotsVisible(aBlock[size_t(index)], true);
}

void TMain_List::ItemClick(QWidget *sender)
{
    if (!sender)
        return;
    const QString name = sender->objectName();
    // The type follows the last "type" in the object name. For example, "com_label_123_type5"
    // gives 5. A name without "type" is ignored.
    const int typeAt = name.lastIndexOf(QLatin1String("type"));
    if (typeAt < 0)
        return;
    const int type = name.mid(typeAt + 4).toInt();
    const int number = sender->property("tag").toInt();
    WindowOpeners &openers = windowOpeners();

    switch (type) {
    case kSlotFile:
        if (openers.openFloatingDocument) {
            const QWidget *icon = findChild<QWidget *>(QStringLiteral("com_button_") + num(number) + QStringLiteral("_type6"));
            // The floating document is anchored at the file's picture, found by name, or at the
            // clicked widget when no picture is found.
            openers.openFloatingDocument(267, number, this, (icon ? icon : sender)->pos());
        }
        return;
    case kSlotWebLink:
        if (cds_web.active() && cds_web.locate(QStringLiteral("web_number"), number))
            openWebLink(cds_web.fieldByName(QStringLiteral("web_address"))->asString());
        return;
    case kSlotEntry:
    case kSlotRecent:
    case kSlotFavourite:
        break;
    default:
        return;
    }

    if (!cds_main.active() || !cds_main.locate(QStringLiteral("main_number"), number))
        return;
    const QString functionName = cds_main.fieldByName(QStringLiteral("function_name"))->asString().trimmed();
    // An entry whose function_name is kt_web opens its web address instead of a window.
    if (functionName == QLatin1String("kt_web"))
        openWebLink(cds_main.fieldByName(QStringLiteral("main_web_address"))->asString());
    else if (openers.openWindow)
        openers.openWindow(functionName, cds_main.fieldByName(QStringLiteral("order_type_number"))->asInteger(), this);

    // Opening an entry or a recent item records it in the history only when a custom block exists
    // and the entry is not already a favourite.
    if ((type == kSlotEntry || type == kSlotRecent) && bMain_Custom && !isFavourite(number))
        recordHistory(number);
}

void TMain_List::openWebLink(const QString &address)
{
    if (!openWebAddress(address))
        foundation::ShowMsg(QStringLiteral("不是网址，未打开：") + address, windowTitle());
}

void TMain_List::setMessageStatus(const QString &text)
{
    lb_message->setText(text);
    lb_message->adjustSize();
    // showLab places the links again now that the message link's width has changed.
    showLab();
}

bool TMain_List::FormCloseQuery()
{
    // The menu page stays; closing it asks to close the main window.
    mainWindow()->close();
    // Returning false keeps this page open.
    return false;
}

} // namespace kt::shell
