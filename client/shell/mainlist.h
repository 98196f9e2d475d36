#pragma once

#include "client/shell/menusizes.h"
#include "client/shell/templatemdiform.h"
#include "platform/dataset/clientdataset.h"

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace kt::shell {

class TLoadFrmProgress;
class TMenuLabel;
class TMenuPicture;

// An area of the page in pixels.
struct VsPanel {
    int top = 0, left = 0, height = 0, width = 0;
};

// Kinds of the slots of a block's list.
enum MenuSlotType {
    kSlotEmpty = 0,
    kSlotHeader = 2,
    kSlotEntry = 3,
    kSlotRecent = 4,
    kSlotFavourite = 5,
    kSlotFile = 6,
    kSlotWebLink = 7,
};

// One slot of a block's list: a column header, an entry or an empty slot.
struct TKTList {
    int main_number = 0; // entry number (or file number, web link number)
    int type_number = kSlotEmpty;
    TMenuPicture *img = nullptr; // none for a header
    TMenuLabel *lab = nullptr;
    int img_small_top = 0, img_big_top = 0, img_small_left = 0, img_big_left = 0;
    int left = 0, top = 0; // relative to the list area
};

// A block of the bar along the bottom with the headers and entries it shows.
struct TKTBlock {
    int main_number = 0;
    std::vector<TKTList> aKTList;
    int length = 0;
    TMenuPicture *img = nullptr;
    int img_small_left = 0, img_big_left = 0;
    TMenuLabel *lab = nullptr;
    int left = 0, top = 0; // relative to the block bar
};

// The start page of the client in the first tab ("系统主菜单"): a picture
// menu built from ss_main. Blocks stand in a bar along the bottom; the chosen
// block shows its columns of entries. Block 10000 ("常用") is made per user
// from the recently opened entries, the favourites, the file announcements
// and the web links. Around it: the company and version, a clock and the
// links to messages, reminders, warnings, to-do items and personal settings.
class TMain_List : public TTemplateMDIForm {
    Q_OBJECT
public:
    static constexpr int kCustomBlock = 10000;
    static constexpr int kCustomSlots = 44; // four columns of a header and ten entries
    static constexpr int kMaxFavourites = 10;

    explicit TMain_List(TMainFrmOne *mainWindow);
    ~TMain_List() override;

    void initData();
    void setMessageStatus(const QString &text);

    void BlockClick(QWidget *sender);
    void loadBlock(int i_block_number);
    void ItemClick(QWidget *sender);
    void createMainPage();

    // The favourites' pop-up menu items, for the entry they were opened on.
    void N1Click(int main_number);
    void N2Click(int main_number);
    void N3Click(int main_number);
    void MenuItem1Click(int main_number);

    void initMessage();
    void MainRemind(bool b_show_all, TLoadFrmProgress *progress = nullptr);
    void MainWarning(bool b_show_all);
    void showLab();
    void updateClock();

    // Read by the message endpoint and the tests.
    const std::vector<TKTBlock> &blocks() const { return aBlock; }
    int currentBlockNumber() const { return iCurrent_block_number; }
    const MenuSizes &sizes() const { return m_sizes; }
    bool needUpdateMain() const { return bNeedUpdateMain; }
    const VsPanel &blockPanel() const { return vPanel_Block; }
    const VsPanel &listPanel() const { return vPanel_List; }

    TMenuLabel *block_caption = nullptr;
    TMenuLabel *main_caption1 = nullptr; // company name
    TMenuLabel *main_caption2 = nullptr; // version
    TMenuLabel *lb_time = nullptr;
    TMenuLabel *lb_employee_name = nullptr;
    TMenuLabel *lb_message = nullptr;
    TMenuLabel *lb_unread_message = nullptr;
    TMenuLabel *lb_remind = nullptr;
    TMenuLabel *lb_todo = nullptr;
    TMenuLabel *lb_change_passwd = nullptr;
    TMenuLabel *lb_warning = nullptr;
    QTimer *Timer1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *N1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *N2 = nullptr, *N3 = nullptr, *MenuItem1 = nullptr;
    QLabel *cxImage1 = nullptr; // the background picture

    dataset::TClientDataSet cds_main;            // the menu entries the user sees
    dataset::TClientDataSet cds_pic;             // one row: every picture of the page
    dataset::TClientDataSet cds_web;             // the company's web links
    dataset::TClientDataSet cds_unread_message;

protected:
    bool FormCloseQuery() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // building (mainlist.cpp)
    void FormCreate();
    void createLabels();
    QFont captionFont(int pointSize, bool bold = false) const;
    TMenuLabel *newCaption(int pixelHeight, bool bold = false); // white, transparent
    void createPopupMenus();
    void loadBackground();
    void loadMenuEntries();
    void createMainBlock(int i_left, int i_top, int i_block_index, int i_main_number, const QString &s_main_caption);
    void createMainList(int i_block_index, int i_slot, int i_left, int i_top, int i_main_number, const QString &s_main_caption);
    void createMainButton(int i_block_index, int i_slot, int i_left, int i_top, int i_main_number, int i_type,
                          const QString &s_main_caption, const QString &file_ext = {});
    void fillBlockList(int i_block_index);
    void clearSlot(TKTList &slot);
    void setSlotsVisible(const TKTBlock &block, bool visible);
    int blockIndex(int i_main_number) const;
    QString entryCaption(int i_main_number) const;
    bool isFavourite(int i_main_number) const;
    void openWebLink(const QString &address);

    // pictures (mainlistpictures.cpp)
    void loadPictures();
    QString filePictureField(const QString &prefix, const QString &fileName) const;

    // layout (mainlistlayout.cpp)
    void chooseSizes();
    void placeAreas();
    void placeBlock(TKTBlock &block);
    void placeSlot(TKTList &slot);
    void placeHeaderLabels();
    void placeClock();
    void FormResize();
    void ImageMouseEnter(TKTBlock &block);
    void ImageMouseLeave(TKTBlock &block);
    void ImageMouseDown(TKTBlock &block);
    void ImageMouseUp(TKTBlock &block);
    void ListImageMouseEnter(TKTList &slot);
    void ListImageMouseLeave(TKTList &slot);

    // block 10000 and favourites (mainlistcustom.cpp)
    struct CustomEntry {
        int number = 0;
        QString caption;
        QString fileExt; // of a file announcement
    };
    void createCustomColumn(int column, int headerNumber, const QString &header, int type, const QList<CustomEntry> &entries);
    void createRecentColumn();
    void createFavouriteColumn();
    void createFileColumn();
    void createWebColumn();
    void rebuildCustomBlock();
    void recordHistory(int i_main_number);
    void moveFavourite(int i_main_number, int step);

    // links (mainlistlinks.cpp)
    void connectLinks();
    void setLinkHovered(TMenuLabel *label, bool hovered);
    void openUnreadMessage();

    MenuSizes m_sizes;
    VsPanel vPanel_Block, vPanel_List;
    bool bMain_Custom = false;
    bool bNeedUpdateMain = false;
    bool bPaint = false;
    bool m_built = false;
    std::vector<TKTBlock> aBlock;
    int iBlock_Length = 0;
    int iCurrent_list_index = -1;
    int iCurrent_block_index = -1;
    int iCurrent_block_number = 0;
    int m_popupNumber = 0; // the entry a pop-up menu was opened on
    int m_clockShift = 0;
};

} // namespace kt::shell
