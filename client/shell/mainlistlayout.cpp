// Where everything of the menu page stands: the block bar centred along the
// bottom, the list area centred above it, every control at its stored offset
// within its area, and the hover effects that grow pictures and captions.

#include "client/shell/mainlist.h"
#include "client/shell/menuwidgets.h"

#include <QCoreApplication>
#include <QEvent>

namespace kt::shell {

namespace {

constexpr int kListTop = 81;
constexpr int kMargin = 20;
constexpr int kLinkColumnWidth = 150;
constexpr int kLinkTop = 96;
constexpr int kLinkStep = 28;

int halfUp(int n)
{
    return (n + 1) / 2;
}

} // namespace

void TMain_List::chooseSizes()
{
    // The tab's page may still wait for its first layout pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QSize page = parentWidget() ? parentWidget()->size() : size();
    if (size() != page)
        resize(page);
    m_sizes = menuSizesForHeight(page.height());
}

void TMain_List::placeAreas()
{
    const int w = width(), h = height();
    vPanel_List.width = m_sizes.iList_width;
    vPanel_List.left = (w - vPanel_List.width) / 2;
    vPanel_List.top = kListTop;
    vPanel_List.height = h - m_sizes.iBlock_height - kListTop;
    vPanel_Block.height = m_sizes.iBlock_height;
    vPanel_Block.width = iBlock_Length * m_sizes.iBlock_width;
    vPanel_Block.left = (w - vPanel_Block.width) / 2;
    vPanel_Block.top = h - vPanel_Block.height;
}

void TMain_List::placeBlock(TKTBlock &block)
{
    const int grow = m_sizes.iBlock_pic_big_width - m_sizes.iBlock_pic_small_width;
    block.img_small_left = block.left;
    block.img_big_left = block.left - grow / 2;
    block.img->setGeometry(vPanel_Block.left + block.left, vPanel_Block.top + block.top, m_sizes.iBlock_pic_small_width,
                           m_sizes.iBlock_pic_small_height);
    block.lab->move(block.img->x() + m_sizes.iBlock_pic_small_width / 2 - halfUp(block.lab->width()),
                    block.img->y() + m_sizes.iBlock_pic_small_height);
}

void TMain_List::placeSlot(TKTList &slot)
{
    if (slot.type_number == kSlotEmpty || slot.top == 0)
        return;
    const int x = vPanel_List.left + slot.left, y = vPanel_List.top + slot.top;
    if (slot.type_number == kSlotHeader) {
        slot.lab->move(x, y);
        return;
    }
    const int growW = m_sizes.iList_pic_big_width - m_sizes.iList_pic_small_width;
    const int growH = m_sizes.iList_pic_big_height - m_sizes.iList_pic_small_height;
    slot.img_small_left = slot.left;
    slot.img_small_top = slot.top;
    slot.img_big_left = slot.left - growW / 2;
    slot.img_big_top = slot.top - growH / 2;
    slot.img->setGeometry(x, y, m_sizes.iList_pic_small_width, m_sizes.iList_pic_small_height);
    // The caption stands right of the picture and never runs into the next column.
    slot.lab->adjustSize();
    if (m_sizes.iList_pic_small_width + slot.lab->width() > m_sizes.iList_v_space)
        slot.lab->resize(m_sizes.iList_v_space - m_sizes.iList_pic_small_width, slot.lab->height());
    slot.lab->move(x + m_sizes.iList_pic_small_width - 2, y + (m_sizes.iList_pic_small_height - slot.lab->height()) / 2);
}

// The captions around the menu: company and version at the top left, the
// clock and the user at the top right, the links in a column below them and
// the shown block's caption centred over the list area.
void TMain_List::placeHeaderLabels()
{
    main_caption1->move(kMargin, 12);
    main_caption2->move(kMargin + 2, 46);
    placeClock();
    lb_employee_name->move(width() - kMargin - lb_employee_name->width(), 46);
    const int linkLeft = width() - kLinkColumnWidth;
    int top = kLinkTop;
    // The links that come and go stand last, so that no gap opens above the others.
    for (TMenuLabel *link : {lb_message, lb_todo, lb_change_passwd, lb_unread_message, lb_remind}) {
        link->move(linkLeft, top);
        top += kLinkStep;
    }
    lb_warning->move(linkLeft - 115, kLinkTop);
    if (m_built)
        block_caption->move(vPanel_List.left + (vPanel_List.width - block_caption->width()) / 2, vPanel_List.top);
}

void TMain_List::placeClock()
{
    lb_time->adjustSize();
    lb_time->move(width() - kMargin - lb_time->width() - m_clockShift, 8);
}

void TMain_List::resizeEvent(QResizeEvent *event)
{
    TTemplateMDIForm::resizeEvent(event);
    FormResize();
}

// Lays the page out again for its new size with the sizes chosen when it was built.
void TMain_List::FormResize()
{
    if (!cxImage1)
        return; // still being created
    if (!cxImage1->isHidden())
        cxImage1->setGeometry(rect());
    if (m_built) {
        placeAreas();
        for (TKTBlock &block : aBlock) {
            placeBlock(block);
            for (TKTList &slot : block.aKTList)
                placeSlot(slot);
        }
    }
    placeHeaderLabels();
    showLab();
}

// ------------------------------------------------------------ hover effects

void TMain_List::ImageMouseEnter(TKTBlock &block)
{
    block.img->setDataField(m_sizes.sBlock_pic_big_field + QString::number(block.main_number));
    block.img->setGeometry(vPanel_Block.left + block.img_big_left, vPanel_Block.top + m_sizes.iBlock_pic_big_top,
                           m_sizes.iBlock_pic_big_width, m_sizes.iBlock_pic_big_height);
    block.lab->setFont(captionFont(m_sizes.iBlock_label_big_size, true));
    block.lab->adjustSize();
    block.lab->move(vPanel_Block.left + block.img_small_left + m_sizes.iBlock_pic_small_width / 2 - halfUp(block.lab->width()),
                    block.lab->y());
}

void TMain_List::ImageMouseLeave(TKTBlock &block)
{
    block.img->setDataField(m_sizes.sBlock_pic_small_field + QString::number(block.main_number));
    block.lab->setFont(captionFont(m_sizes.iBlock_label_small_size, true));
    block.lab->adjustSize();
    placeBlock(block);
}

// A pressed block picture sinks by a pixel until the button is let go.
void TMain_List::ImageMouseDown(TKTBlock &block)
{
    block.img->move(block.img->pos() + QPoint(1, 1));
}

void TMain_List::ImageMouseUp(TKTBlock &block)
{
    if (block.img->underMouse())
        ImageMouseEnter(block);
    else
        ImageMouseLeave(block);
}

void TMain_List::ListImageMouseEnter(TKTList &slot)
{
    QString field = slot.img->dataField();
    field.replace(m_sizes.sList_pic_small_field, m_sizes.sList_pic_big_field);
    slot.img->setDataField(field);
    slot.img->setGeometry(vPanel_List.left + slot.img_big_left, vPanel_List.top + slot.img_big_top, m_sizes.iList_pic_big_width,
                          m_sizes.iList_pic_big_height);
    slot.img->raise();
    slot.lab->setFont(captionFont(m_sizes.iList_label_big_size));
    slot.lab->adjustSize();
    slot.lab->move(slot.lab->x(), vPanel_List.top + slot.top + (m_sizes.iList_pic_small_height - slot.lab->height()) / 2);
    slot.lab->raise();
}

void TMain_List::ListImageMouseLeave(TKTList &slot)
{
    QString field = slot.img->dataField();
    field.replace(m_sizes.sList_pic_big_field, m_sizes.sList_pic_small_field);
    slot.img->setDataField(field);
    slot.lab->setFont(captionFont(m_sizes.iList_label_small_size));
    placeSlot(slot);
}

} // namespace kt::shell
