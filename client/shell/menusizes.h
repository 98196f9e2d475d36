#pragma once

#include <QString>

namespace kt::shell {

// The sizes of the menu page's pictures, captions and spacing. They are chosen
// once, by the height of the page when it is built: a page up to 800 pixels
// high gets the smaller set.
struct MenuSizes {
    int iBlock_width = 0;  // block bar width per block
    int iBlock_height = 0; // block bar height
    int iBlock_pic_small_width = 0, iBlock_pic_big_width = 0;
    int iBlock_pic_small_height = 0, iBlock_pic_big_height = 0;
    int iBlock_pic_small_top = 0, iBlock_pic_big_top = 0;
    int iBlock_label_small_size = 0, iBlock_label_big_size = 0;
    int iBlock_pic_space = 0;
    int iList_pic_small_width = 0, iList_pic_big_width = 0;
    int iList_pic_small_height = 0, iList_pic_big_height = 0;
    int iList_label_small_size = 0, iList_label_big_size = 0;
    int iList_v_space = 0; // column spacing
    int iList_h_space = 0; // row spacing
    int iList_width = 0;   // list area width
    // Picture column prefixes of the page's picture row ("i48_" + entry number …).
    QString sBlock_pic_small_field, sBlock_pic_big_field, sList_pic_small_field, sList_pic_big_field;
};

MenuSizes menuSizesForHeight(int pageHeight);

} // namespace kt::shell
