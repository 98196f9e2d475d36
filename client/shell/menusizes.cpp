/*
 * Picks the menu page's sizes by page height: below 801 pixels the smaller set, otherwise the
 * larger. For example, height 800 gives 68x98 blocks with 48/58-pixel pictures from the i48_/i64_
 * columns, while height 801 gives 84x122 blocks with 64/72-pixel pictures from i64_/i72_.
 */
#include "client/shell/menusizes.h"

namespace kt::shell {

MenuSizes menuSizesForHeight(int pageHeight)
{
    const bool small = pageHeight < 801;
    MenuSizes s;
    s.iBlock_width = small ? 68 : 84;
    s.iBlock_height = small ? 98 : 122;
    s.iBlock_pic_small_width = s.iBlock_pic_small_height = small ? 48 : 64;
    s.iBlock_pic_big_width = s.iBlock_pic_big_height = small ? 58 : 72;
    s.sBlock_pic_small_field = small ? QStringLiteral("i48_") : QStringLiteral("i64_");
    s.sBlock_pic_big_field = small ? QStringLiteral("i64_") : QStringLiteral("i72_");
    s.iBlock_pic_small_top = small ? 10 : 8;
    s.iBlock_pic_big_top = 0;
    s.iBlock_pic_space = 10;
    s.iBlock_label_small_size = small ? 11 : 12;
    s.iBlock_label_big_size = small ? 12 : 13;
    s.iList_pic_small_width = s.iList_pic_small_height = 32;
    // The large list picture is 38 pixels in the smaller set but 36 in the larger one.
    s.iList_pic_big_width = s.iList_pic_big_height = small ? 38 : 36;
    s.sList_pic_small_field = QStringLiteral("i32_");
    s.sList_pic_big_field = QStringLiteral("i48_");
    s.iList_label_small_size = small ? 11 : 12;
    s.iList_label_big_size = small ? 12 : 13;
    s.iList_v_space = 260;
    s.iList_h_space = small ? 38 : 40;
    s.iList_width = small ? 980 : 1000;
    return s;
}

} // namespace kt::shell
