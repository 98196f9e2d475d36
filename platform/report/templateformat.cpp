/*
 * Converts a ReportTemplate to and from its JSON text. Writing walks page, bands and objects; each
 * helper compares every field with a default-constructed value of its type, so only changed values
 * reach the file, and enum-like fields and frame sides go through the name tables. Reading checks
 * the envelope, then fills default-constructed structs field by field, keeping the default where a
 * key is missing or has the wrong JSON type. A name or colour that is present but not understood
 * throws Malformed from deep inside the band and object readers, and readTemplate turns it into
 * the error text.
 */
#include "platform/report/templateformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>
#include <utility>

// The stored form: {"format": "ktreport", "template": {…}, "version": N}.
// Inside, a value equal to its default is left out and read back as the
// default, so that a template's file lists only what the designer set.
namespace kt::report {

namespace {

const QString kFormatName = QStringLiteral("ktreport");

// Pairs an in-memory value with the name stored for it; writing and reading search the same table,
// so a name added here is handled both ways.
template <typename E, size_t N>
using NameTable = std::array<std::pair<E, const char *>, N>;

constexpr NameTable<BandKind, 12> kBandKinds{{
    {BandKind::ReportTitle, "reportTitle"},
    {BandKind::PageHeader, "pageHeader"},
    {BandKind::MasterHeader, "masterHeader"},
    {BandKind::MasterData, "masterData"},
    {BandKind::MasterFooter, "masterFooter"},
    {BandKind::DetailHeader, "detailHeader"},
    {BandKind::DetailData, "detailData"},
    {BandKind::DetailFooter, "detailFooter"},
    {BandKind::GroupHeader, "groupHeader"},
    {BandKind::GroupFooter, "groupFooter"},
    {BandKind::Summary, "summary"},
    {BandKind::PageFooter, "pageFooter"},
}};

constexpr NameTable<ObjectKind, 5> kObjectKinds{{
    {ObjectKind::Text, "text"},
    {ObjectKind::Line, "line"},
    {ObjectKind::Rect, "rect"},
    {ObjectKind::Picture, "picture"},
    {ObjectKind::Barcode, "barcode"},
}};

constexpr NameTable<BarcodeKind, 2> kBarcodeKinds{{{BarcodeKind::Code128, "code128"}, {BarcodeKind::QR, "qr"}}};
// The stored names of alignment numbers 0, 1 and 2.
constexpr NameTable<int, 3> kHAligns{{{0, "left"}, {1, "center"}, {2, "right"}}};
constexpr NameTable<int, 3> kVAligns{{{0, "top"}, {1, "center"}, {2, "bottom"}}};
// Frame sides are bits; a frame is written as the names of the bits it has set, in this order.
constexpr NameTable<int, 4> kFrameSides{{{FrameLeft, "left"}, {FrameTop, "top"}, {FrameRight, "right"}, {FrameBottom, "bottom"}}};

template <typename E, size_t N>
QString nameOf(const NameTable<E, N> &table, E value)
{
    // A linear search; a value missing from the table gives an empty name.
    for (const auto &[v, name] : table)
        if (v == value)
            return QString::fromLatin1(name);
    return {};
}

template <typename E, size_t N>
std::optional<E> valueOf(const NameTable<E, N> &table, const QString &name)
{
    // Names match exactly, case included; anything else gives nullopt and the caller decides what
    // that means.
    for (const auto &[v, n] : table)
        if (name == QLatin1String(n))
            return v;
    return std::nullopt;
}

// ---- writing ----------------------------------------------------------------

template <typename T>
void put(QJsonObject &json, const QString &key, const T &value, const T &fallback)
{
    // Written as !(==) so a type only needs operator==; a value equal to the default is left out
    // and the reader's fallback restores it.
    if (!(value == fallback))
        json.insert(key, value);
}

QString colorText(const QColor &color)
{
    // Opaque colours are stored as #rrggbb, others as #aarrggbb with alpha first, a form
    // QColor::fromString reads back.
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

QJsonObject fontJson(const FontSpec &font)
{
    // An all-default font yields an empty object, which objectJson then leaves out.
    const FontSpec plain;
    QJsonObject json;
    put(json, QStringLiteral("family"), font.family, plain.family);
    put(json, QStringLiteral("size"), font.pointSize, plain.pointSize);
    put(json, QStringLiteral("bold"), font.bold, plain.bold);
    put(json, QStringLiteral("italic"), font.italic, plain.italic);
    put(json, QStringLiteral("underline"), font.underline, plain.underline);
    return json;
}

QJsonObject objectJson(const ReportObject &object)
{
    const ReportObject plain;
    QJsonObject json;
    // Kind, name and rect are always written; the reader refuses an object without a known kind or
    // a four-number rect.
    json.insert(QStringLiteral("kind"), nameOf(kObjectKinds, object.kind));
    json.insert(QStringLiteral("name"), object.name);
    // Stored as [x, y, width, height].
    json.insert(QStringLiteral("rect"), QJsonArray{object.rect.x(), object.rect.y(), object.rect.width(), object.rect.height()});
    put(json, QStringLiteral("text"), object.text, plain.text);
    put(json, QStringLiteral("format"), object.format, plain.format);
    if (const QJsonObject font = fontJson(object.font); !font.isEmpty())
        json.insert(QStringLiteral("font"), font);
    // Alignments are written by name, and only when they differ from the default.
    if (object.hAlign != plain.hAlign)
        json.insert(QStringLiteral("hAlign"), nameOf(kHAligns, object.hAlign));
    if (object.vAlign != plain.vAlign)
        json.insert(QStringLiteral("vAlign"), nameOf(kVAligns, object.vAlign));
    put(json, QStringLiteral("wordWrap"), object.wordWrap, plain.wordWrap);
    put(json, QStringLiteral("canGrow"), object.canGrow, plain.canGrow);
    if (object.frame != FrameNone) {
        QJsonArray sides;
        for (const auto &[side, name] : kFrameSides)
            if (object.frame & side)
                sides.append(QString::fromLatin1(name));
        json.insert(QStringLiteral("frame"), sides);
    }
    put(json, QStringLiteral("lineWidth"), object.lineWidth, plain.lineWidth);
    if (object.color != plain.color)
        json.insert(QStringLiteral("color"), colorText(object.color));
    // Only a valid fill colour is written.
    if (object.fill.isValid())
        json.insert(QStringLiteral("fill"), colorText(object.fill));
    if (!object.picture.isEmpty())
        json.insert(QStringLiteral("picture"), QString::fromLatin1(object.picture.toBase64()));
    if (object.barcode != plain.barcode)
        json.insert(QStringLiteral("barcode"), nameOf(kBarcodeKinds, object.barcode));
    return json;
}

QJsonObject bandJson(const Band &band)
{
    const Band plain;
    QJsonObject json;
    json.insert(QStringLiteral("kind"), nameOf(kBandKinds, band.kind));
    json.insert(QStringLiteral("name"), band.name);
    json.insert(QStringLiteral("height"), band.height);
    put(json, QStringLiteral("dataset"), band.dataset, plain.dataset);
    put(json, QStringLiteral("condition"), band.condition, plain.condition);
    put(json, QStringLiteral("masterField"), band.masterField, plain.masterField);
    put(json, QStringLiteral("detailField"), band.detailField, plain.detailField);
    put(json, QStringLiteral("repeatOnEveryPage"), band.repeatOnEveryPage, plain.repeatOnEveryPage);
    put(json, QStringLiteral("startNewPage"), band.startNewPage, plain.startNewPage);
    QJsonArray objects;
    for (const ReportObject &object : band.objects)
        objects.append(objectJson(object));
    if (!objects.isEmpty())
        json.insert(QStringLiteral("objects"), objects);
    return json;
}

QJsonObject pageJson(const PageSetup &page)
{
    const PageSetup plain;
    QJsonObject json;
    put(json, QStringLiteral("width"), page.width, plain.width);
    put(json, QStringLiteral("height"), page.height, plain.height);
    put(json, QStringLiteral("landscape"), page.landscape, plain.landscape);
    put(json, QStringLiteral("marginLeft"), page.marginLeft, plain.marginLeft);
    put(json, QStringLiteral("marginTop"), page.marginTop, plain.marginTop);
    put(json, QStringLiteral("marginRight"), page.marginRight, plain.marginRight);
    put(json, QStringLiteral("marginBottom"), page.marginBottom, plain.marginBottom);
    return json;
}

// ---- reading ----------------------------------------------------------------

// A refusal that names what was wrong; caught once in readTemplate.
struct Malformed {
    QString message;
};

// A value of the wrong JSON type silently falls back: a "size" written as the string "12" reads as
// the default.
double number(const QJsonObject &json, const char *key, double fallback)
{
    const QJsonValue v = json.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

bool flag(const QJsonObject &json, const char *key, bool fallback)
{
    const QJsonValue v = json.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

QString text(const QJsonObject &json, const char *key, const QString &fallback = {})
{
    const QJsonValue v = json.value(QLatin1String(key));
    return v.isString() ? v.toString() : fallback;
}

template <typename E, size_t N>
E named(const NameTable<E, N> &table, const QJsonObject &json, const char *key, E fallback, const QString &owner)
{
    const QJsonValue v = json.value(QLatin1String(key));
    // An absent key falls back, but a present value must be a known name; any non-string value
    // reads as empty text and is refused.
    if (v.isUndefined())
        return fallback;
    if (const auto value = valueOf(table, v.toString()))
        return *value;
    throw Malformed{QStringLiteral("报表模板中%1的 %2 值 \"%3\" 不认识").arg(owner, QLatin1String(key), v.toString())};
}

QColor color(const QJsonObject &json, const char *key, const QColor &fallback, const QString &owner)
{
    const QJsonValue v = json.value(QLatin1String(key));
    if (v.isUndefined())
        return fallback;
    // An absent key keeps the default; present text that QColor cannot parse is refused.
    const QColor c = QColor::fromString(v.toString());
    if (!c.isValid())
        throw Malformed{QStringLiteral("报表模板中%1的颜色 \"%2\" 不对").arg(owner, v.toString())};
    return c;
}

FontSpec readFont(const QJsonObject &json)
{
    // A missing font reads as an empty object, so every field keeps its default.
    FontSpec font;
    font.family = text(json, "family", font.family);
    font.pointSize = number(json, "size", font.pointSize);
    font.bold = flag(json, "bold", font.bold);
    font.italic = flag(json, "italic", font.italic);
    font.underline = flag(json, "underline", font.underline);
    return font;
}

ReportObject readObject(const QJsonValue &value, const QString &bandName)
{
    if (!value.isObject())
        throw Malformed{QStringLiteral("报表模板中带区 %1 的对象格式不对").arg(bandName)};
    const QJsonObject json = value.toObject();
    ReportObject object;
    // A missing kind reads as empty text and is refused like an unknown one.
    const QString kind = text(json, "kind");
    const auto objectKind = valueOf(kObjectKinds, kind);
    if (!objectKind)
        throw Malformed{QStringLiteral("报表模板中带区 %1 有不认识的对象类型 \"%2\"").arg(bandName, kind)};
    object.kind = *objectKind;
    object.name = text(json, "name");
    const QString owner = QStringLiteral("对象 %1 ").arg(object.name);
    // A missing or non-array rect reads as empty and is refused; elements that are not numbers
    // read as 0.
    const QJsonArray rect = json.value(QLatin1String("rect")).toArray();
    if (rect.size() != 4)
        throw Malformed{QStringLiteral("报表模板中对象 %1 的位置不对").arg(object.name)};
    object.rect = QRectF(rect[0].toDouble(), rect[1].toDouble(), rect[2].toDouble(), rect[3].toDouble());
    object.text = text(json, "text");
    object.format = text(json, "format");
    object.font = readFont(json.value(QLatin1String("font")).toObject());
    object.hAlign = named(kHAligns, json, "hAlign", object.hAlign, owner);
    object.vAlign = named(kVAligns, json, "vAlign", object.vAlign, owner);
    object.wordWrap = flag(json, "wordWrap", object.wordWrap);
    object.canGrow = flag(json, "canGrow", object.canGrow);
    // Each listed side sets its bit, so a repeated side changes nothing.
    for (const QJsonValue side : json.value(QLatin1String("frame")).toArray()) {
        const auto flagValue = valueOf(kFrameSides, side.toString());
        if (!flagValue)
            throw Malformed{QStringLiteral("报表模板中对象 %1 的边框 \"%2\" 不认识").arg(object.name, side.toString())};
        object.frame |= *flagValue;
    }
    object.lineWidth = number(json, "lineWidth", object.lineWidth);
    object.color = color(json, "color", object.color, owner);
    object.fill = color(json, "fill", object.fill, owner);
    // A missing picture reads as empty text and gives empty bytes.
    object.picture = QByteArray::fromBase64(text(json, "picture").toLatin1());
    object.barcode = named(kBarcodeKinds, json, "barcode", object.barcode, owner);
    return object;
}

Band readBand(const QJsonValue &value)
{
    if (!value.isObject())
        throw Malformed{QStringLiteral("报表模板中的带区格式不对")};
    const QJsonObject json = value.toObject();
    Band band;
    band.name = text(json, "name");
    const QString kind = text(json, "kind");
    const auto bandKind = valueOf(kBandKinds, kind);
    if (!bandKind)
        throw Malformed{QStringLiteral("报表模板中带区 %1 的类型 \"%2\" 不认识").arg(band.name, kind)};
    band.kind = *bandKind;
    band.height = number(json, "height", band.height);
    band.dataset = text(json, "dataset");
    band.condition = text(json, "condition");
    band.masterField = text(json, "masterField");
    band.detailField = text(json, "detailField");
    band.repeatOnEveryPage = flag(json, "repeatOnEveryPage", band.repeatOnEveryPage);
    band.startNewPage = flag(json, "startNewPage", band.startNewPage);
    // Objects keep their stored order.
    for (const QJsonValue object : json.value(QLatin1String("objects")).toArray())
        band.objects.push_back(readObject(object, band.name));
    return band;
}

PageSetup readPage(const QJsonObject &json)
{
    PageSetup page;
    page.width = number(json, "width", page.width);
    page.height = number(json, "height", page.height);
    page.landscape = flag(json, "landscape", page.landscape);
    page.marginLeft = number(json, "marginLeft", page.marginLeft);
    page.marginTop = number(json, "marginTop", page.marginTop);
    page.marginRight = number(json, "marginRight", page.marginRight);
    page.marginBottom = number(json, "marginBottom", page.marginBottom);
    return page;
}

} // namespace

QByteArray writeTemplate(const ReportTemplate &report)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), report.name);
    if (const QJsonObject page = pageJson(report.page); !page.isEmpty())
        body.insert(QStringLiteral("page"), page);
    QJsonArray bands;
    for (const Band &band : report.bands)
        bands.append(bandJson(band));
    // bands is always written, even when there are none.
    body.insert(QStringLiteral("bands"), bands);

    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormatName);
    root.insert(QStringLiteral("version"), kTemplateVersion);
    root.insert(QStringLiteral("template"), body);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<ReportTemplate> readTemplate(const QByteArray &data, QString *error)
{
    // Every refusal goes through fail: error is set only when it is not null, and the result is
    // nullopt.
    const auto fail = [error](const QString &message) -> std::optional<ReportTemplate> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    const QJsonObject root = document.object();
    // A file that does not parse, has no object at its root, names another format or has no
    // numeric version is not a template at all.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()
        || root.value(QLatin1String("format")).toString() != kFormatName || !root.value(QLatin1String("version")).isDouble())
        return fail(QStringLiteral("不是报表模板文件"));
    const int version = root.value(QLatin1String("version")).toInt();
    // A version newer than this program knows is refused with its own message naming both numbers.
    if (version > kTemplateVersion)
        return fail(QStringLiteral("报表模板的格式版本为 %1，本程序只能读取到版本 %2，请先更新程序。").arg(version).arg(kTemplateVersion));
    if (version < 1 || !root.value(QLatin1String("template")).isObject())
        return fail(QStringLiteral("不是报表模板文件"));

    const QJsonObject body = root.value(QLatin1String("template")).toObject();
    ReportTemplate report;
    // The template keeps the version its file had, not kTemplateVersion.
    report.version = version;
    report.name = text(body, "name");
    // A missing page reads as an empty object and gives the default page setup.
    report.page = readPage(body.value(QLatin1String("page")).toObject());
    // Only the band readers throw Malformed; the name and page readers fall back instead.
    try {
        for (const QJsonValue band : body.value(QLatin1String("bands")).toArray())
            report.bands.push_back(readBand(band));
    } catch (const Malformed &m) {
        return fail(m.message);
    }
    return report;
}

} // namespace kt::report
