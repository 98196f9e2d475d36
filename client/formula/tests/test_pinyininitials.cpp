#include "client/formula/gb2312table.h"
#include "client/formula/pinyininitials.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace kt::formula;

TEST(PinyinInitials, MixedTextKeepsLatinAndDigits)
{
    // 犇 is GBK but not GB2312: kept as it is.
    EXPECT_EQ(ChnToPy(QStringLiteral("犇a")), QStringLiteral("犇a"));
    EXPECT_EQ(ChnToPy(QStringLiteral("青禾ERP企业管理软件2013")), QStringLiteral("qherpqyglrj2013"));
    EXPECT_EQ(ChnToPy(QStringLiteral("A-1 北京（朝阳）")), QStringLiteral("a-1 bj（cy）"));
    EXPECT_EQ(ChnToPy(QString()), QString());
}

TEST(PinyinInitials, FirstLevelRangeBoundariesAndException)
{
    // The first and last character of several initials' runs, and 参 (0xB2CE),
    // which lies in the C run but is read as S.
    const struct {
        const char16_t *character;
        const char *initial;
    } cases[] = {
        {u"啊", "a"}, {u"薄", "b"}, {u"芭", "b"}, {u"擦", "c"}, {u"搭", "d"}, {u"蛾", "e"}, {u"发", "f"}, {u"噶", "g"},
        {u"哈", "h"}, {u"击", "j"}, {u"喀", "k"}, {u"垃", "l"}, {u"妈", "m"}, {u"拿", "n"}, {u"哦", "o"}, {u"啪", "p"},
        {u"期", "q"}, {u"然", "r"}, {u"撒", "s"}, {u"塌", "t"}, {u"挖", "w"}, {u"昔", "x"}, {u"压", "y"}, {u"匝", "z"},
        {u"座", "z"}, {u"参", "s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChnToPy(QString::fromUtf16(c.character)), QString::fromLatin1(c.initial)) << QString::fromUtf16(c.character).toStdString();
}

TEST(PinyinInitials, SecondLevelCharacters)
{
    const struct {
        const char16_t *text;
        const char *initials;
    } cases[] = {
        {u"亍丌兀丐廿卅丕亘丞鬲孬噩", "cjwgnspgcgne"},   // the start of row 0xD8
        {u"鳌", "a"}, {u"徵", "z"}, {u"淼", "m"}, {u"鑫", "x"}, {u"龠", "y"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChnToPy(QString::fromUtf16(c.text)), QString::fromLatin1(c.initials)) << QString::fromUtf16(c.text).toStdString();
}

TEST(PinyinInitials, TablesAgreeWithTheSystemGb2312Codec)
{
    // Every position of the generated table must encode, by the C library's
    // own GB2312 converter, to exactly that position.
    iconv_t cd = iconv_open("GB2312", "UTF-16LE");
    if (cd == iconv_t(-1))
        GTEST_SKIP() << "no GB2312 converter in this C library";
    int checked = 0;
    for (int row = 0; row < kGb2312HanziRows; ++row) {
        for (int cell = 0; cell < 94; ++cell) {
            char16_t c = kGb2312Hanzi[row * 94 + cell];
            if (!c)
                continue;
            char *in = reinterpret_cast<char *>(&c);
            size_t inLeft = 2;
            unsigned char out[4];
            char *outPtr = reinterpret_cast<char *>(out);
            size_t outLeft = sizeof out;
            ASSERT_NE(iconv(cd, &in, &inLeft, &outPtr, &outLeft), size_t(-1)) << row << ' ' << cell;
            ASSERT_EQ(sizeof out - outLeft, 2u);
            EXPECT_EQ(out[0], 0xB0 + row);
            EXPECT_EQ(out[1], 0xA1 + cell);
            EXPECT_EQ(gb2312Code(c), ((0xB0 + row) << 8) | (0xA1 + cell));
            ++checked;
        }
    }
    iconv_close(cd);
    EXPECT_EQ(checked, 6763);   // 3755 first-level and 3008 second-level hanzi
    for (const char *row : kGb2312Level2Initials) {
        ASSERT_EQ(strlen(row), 94u);
        for (const char *p = row; *p; ++p)
            EXPECT_TRUE(*p >= 'a' && *p <= 'z' && *p != 'i' && *p != 'u' && *p != 'v') << row;
    }
}
