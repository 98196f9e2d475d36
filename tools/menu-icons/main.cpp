// Draws the pictures of the starter company's menu page: a rounded square in
// the colour of its block with a white sign, at the four sizes the page uses
// (32, 48, 64 and 72 pixels). The output is kept in database/metadata/images
// and loaded into fm_main_image by database/metadata/05_menu.ktm. Run it again
// after changing a picture here:
//
//   QT_QPA_PLATFORM=offscreen kt-menu-icons database/metadata/images

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

struct Icon {
    const char *name;  // file name stem
    const char *sign;  // the character(s) drawn on it
    QRgb colour;
};

// Block colours: 常用 orange, 采购 blue, 销售 red, 库存 purple, 基础资料 slate.
constexpr QRgb kCustom = 0xE67E22, kPurchase = 0x2E6FD8, kSales = 0xD64541, kStock = 0x8E44AD, kBasic = 0x34495E;

const Icon kIcons[] = {
    // blocks
    {"custom", "常", kCustom},
    {"purchase", "购", kPurchase},
    {"sales", "销", kSales},
    {"stock", "库", kStock},
    {"basic", "基", kBasic},
    // entries
    {"order", "订", kPurchase},
    {"order-query", "查", kPurchase},
    {"customer", "客", kSales},
    {"material", "料", kStock},
    {"settings", "设", kBasic},
    {"message", "信", kBasic},
    {"todo", "办", kBasic},
    // file announcements, by extension
    {"file-doc", "W", 0x2B579A},
    {"file-sheet", "X", 0x1D7044},
    {"file-pdf", "PDF", 0xB03A2E},
    {"file-picture", "图", 0x16A085},
    {"file-text", "TXT", 0x5D6D7E},
    {"file-archive", "ZIP", 0xB9770E},
    {"file-other", "文", 0x7F8C8D},
};

const int kSizes[] = {32, 48, 64, 72};

QImage draw(const Icon &icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    const qreal margin = size / 16.0;
    const QRectF box(margin, margin, size - 2 * margin, size - 2 * margin);
    const qreal radius = size / 5.0;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);

    // A soft shadow, the body with a top-down gradient, a thin light rim.
    p.fillPath(shape.translated(0, size / 32.0), QColor(0, 0, 0, 60));
    const QColor base = QColor::fromRgb(icon.colour);
    QLinearGradient body(box.topLeft(), box.bottomLeft());
    body.setColorAt(0, base.lighter(125));
    body.setColorAt(1, base.darker(110));
    p.fillPath(shape, body);
    p.setPen(QPen(QColor(255, 255, 255, 150), qMax(1.0, size / 40.0)));
    p.drawPath(shape);

    // The sign, as large as fits the box.
    const QString sign = QString::fromUtf8(icon.sign);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setBold(true);
    const qreal room = box.width() * (sign.size() > 1 ? 0.78 : 0.62);
    font.setPixelSize(qMax(8, int(room)));
    while (font.pixelSize() > 8 && QFontMetricsF(font).horizontalAdvance(sign) > room)
        font.setPixelSize(font.pixelSize() - 1);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, sign);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kt-menu-icons OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    int failed = 0;
    for (const Icon &icon : kIcons) {
        for (int size : kSizes) {
            const QString path = out.filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(icon.name)).arg(size));
            if (!draw(icon, size).save(path, "PNG")) {
                std::fprintf(stderr, "could not write %s\n", qPrintable(path));
                ++failed;
            }
        }
    }
    std::printf("%d pictures in %s\n", int(std::size(kIcons) * std::size(kSizes)) - failed, qPrintable(out.path()));
    return failed ? 1 : 0;
}
