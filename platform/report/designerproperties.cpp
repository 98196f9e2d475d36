/*
 * Shows and edits the properties of whatever the designer has selected, using three pages in a
 * stack: the report, an object, or a band. `reload` runs whenever the document changes or its
 * selection changes, picks the page and fills its editors. While it does, `m_loading` is true, so
 * the change signals the editors emit are dropped instead of being written back. Each editor
 * writes back through `changeCurrent` (the current object only), `changeSelected` (every selected
 * object) or `changeBand`. Each of these wraps the change in one `m_document.edit` call, keyed by
 * the names and field changed. The `display` and `showChoices` helpers only set a value that
 * differs from what the widget shows.
 */
#include "platform/report/designerproperties.h"

#include "platform/report/bandkinds.h"
#include "platform/report/designerdocument.h"
#include "platform/report/reportengine.h"
#include "platform/report/windowparts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kt::report {

namespace {

// Upper limit for a picture file in `loadPicture`: 8 × 1024 × 1024 = 8,388,608 bytes; a larger
// file is refused before it is read.
constexpr qint64 kMostPictureBytes = 8 * 1024 * 1024;

// Builds one of the checkable bold, italic or underline toggles, with a fixed 26×24 px size so
// that all three fit beside the font size box.
QToolButton *styleButton(const char *name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFixedSize(26, 24);
    return button;
}

// Draws a 16×16 colour sample for the colour and fill buttons; an invalid QColor, meaning no
// colour (as after "no fill"), is drawn as a white square crossed by a red diagonal.
QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x70, 0x70, 0x70));
    if (color.isValid()) {
        painter.setBrush(color);
        painter.drawRect(0, 0, 15, 15);
    } else {
        painter.setBrush(Qt::white);
        painter.drawRect(0, 0, 15, 15);
        painter.setPen(Qt::red);
        painter.drawLine(1, 14, 14, 1);
    }
    return QIcon(pixmap);
}

// Sets a widget's value only when it shows another, so that the cursor of
// an editor being typed into stays where it is.
void display(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// Values closer than 0.05 count as already shown, so a number the box has rounded to its decimals
// is not set again while the user is typing.
void display(QDoubleSpinBox *spin, double value)
{
    if (std::abs(spin->value() - value) >= 0.05)
        spin->setValue(value);
}

// Compares and sets by text, not index, because the combo is editable and may hold a format that
// is not among its items.
void showEditable(QComboBox *combo, const QString &text)
{
    if (combo->currentText() != text)
        combo->setCurrentText(text);
}

// The list always starts with an empty entry meaning none, and the stored value is appended when
// it is not offered. Example: choices {a, b} with current "c" give {"", a, b, c} and index 3; an
// empty current gives index 0.
void showChoices(QComboBox *combo, const QStringList &choices, const QString &current)
{
    QStringList items{QString()};
    items << choices;
    if (!current.isEmpty() && !items.contains(current))
        items << current;
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    // Rebuilds only when the items differ, since clear() and addItems() emit text changes and
    // reset the user's place in the list.
    if (shown != items) {
        combo->clear();
        combo->addItems(items);
    }
    combo->setCurrentIndex(int(items.indexOf(current)));
}

} // namespace

// The pages are added in a fixed order, and `reload` runs last so the editors show the document
// before the panel is first seen.
DesignerProperties::DesignerProperties(DesignerDocument &document, ReportEngine &engine, QWidget *parent)
    : QWidget(parent), m_document(document), m_engine(engine)
{
    m_pages = new QStackedWidget(this);
    m_reportPage = buildReportPage();
    m_objectPage = buildObjectPage();
    m_bandPage = buildBandPage();
    m_pages->addWidget(m_reportPage);
    m_pages->addWidget(m_objectPage);
    m_pages->addWidget(m_bandPage);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    connect(&m_document, &DesignerDocument::changed, this, &DesignerProperties::reload);
    connect(&m_document, &DesignerDocument::selectionChanged, this, &DesignerProperties::reload);
    reload();
}

// Builds the page shown when neither an object nor a band is selected: the report name, a
// read-only page summary and a button for page setup.
QWidget *DesignerProperties::buildReportPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("报表"));
    auto *form = new QFormLayout(box);
    m_reportName = new QLineEdit;
    m_reportName->setObjectName(QStringLiteral("edt_report_name"));
    // textEdited fires only on user input, not on the setText done by `reload`, so this write
    // needs no `m_loading` check.
    connect(m_reportName, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_document.edit(QStringLiteral("report:name"), [&](ReportTemplate &report) { report.name = text; });
    });
    form->addRow(QStringLiteral("名称"), m_reportName);
    m_pageSummary = new QLabel;
    m_pageSummary->setWordWrap(true);
    form->addRow(QStringLiteral("页面"), m_pageSummary);
    auto *setup = new QPushButton(QStringLiteral("页面设置…"));
    // The panel has no page setup dialog of its own; the click is only passed on as a signal.
    connect(setup, &QPushButton::clicked, this, &DesignerProperties::pageSetupRequested);
    form->addRow(QString(), setup);
    layout->addWidget(box);
    auto *hint = new QLabel(QStringLiteral("单击页面上的对象或带区，在这里编辑它的属性。\n"
                                           "从下面的字段列表把字段拖到带区上，或双击字段插入到所选文本中。"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #606060;"));
    layout->addWidget(hint);
    layout->addStretch();
    return page;
}

// Builds every editor any object kind may need; `loadObject` later hides the groups and rows that
// do not apply to the object shown.
QWidget *DesignerProperties::buildObjectPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *objectBox = new QGroupBox(QStringLiteral("对象"));
    auto *objectForm = new QFormLayout(objectBox);
    m_kind = new QLabel;
    objectForm->addRow(QStringLiteral("类型"), m_kind);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("edt_object_name"));
    // Renames on Enter or focus loss, skipping loading, no current object and an unchanged name.
    // When renameObject refuses the name, the old name is put back in the editor.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        const QString current = m_document.currentObject();
        if (m_loading || current.isEmpty() || m_name->text() == current)
            return;
        if (!m_document.renameObject(current, m_name->text())) {
            QMessageBox::warning(this, QStringLiteral("对象名称"),
                                 QStringLiteral("名称“%1”为空或已被使用。").arg(m_name->text().trimmed()));
            m_name->setText(current);
        }
    });
    objectForm->addRow(QStringLiteral("名称"), m_name);
    layout->addWidget(objectBox);

    auto *placeBox = new QGroupBox(QStringLiteral("位置和大小"));
    auto *place = new QGridLayout(placeBox);
    // Label and object name for each side. In the loop, row i/2 and column (i%2)*2 lay them out
    // 2×2: left and top on row 0, width and height on row 1. Left and top may be down to -500 mm;
    // width and height start at 0.
    const std::pair<const char *, const char *> edges[] = {
        {"左", "edt_left"}, {"上", "edt_top"}, {"宽", "edt_width"}, {"高", "edt_height"}};
    for (int i = 0; i < 4; ++i) {
        m_rect[i] = millimetreBox(edges[i].second, i < 2 ? -500 : 0, 2000);
        place->addWidget(new QLabel(QString::fromUtf8(edges[i].first)), i / 2, (i % 2) * 2);
        place->addWidget(m_rect[i], i / 2, (i % 2) * 2 + 1);
        // Each box changes one value of the current object only, under the key "rect0" to "rect3".
        // moveLeft and moveTop keep the size; setWidth and setHeight keep the top-left corner.
        connect(m_rect[i], &QDoubleSpinBox::valueChanged, this, [this, i](double value) {
            changeCurrent(QStringLiteral("rect%1").arg(i), [&](ReportObject &o) {
                switch (i) {
                case 0: o.rect.moveLeft(value); break;
                case 1: o.rect.moveTop(value); break;
                case 2: o.rect.setWidth(value); break;
                default: o.rect.setHeight(value); break;
                }
            });
        });
    }
    place->setColumnStretch(1, 1);
    place->setColumnStretch(3, 1);
    layout->addWidget(placeBox);

    m_textBox = new QGroupBox(QStringLiteral("文本"));
    m_textForm = new QFormLayout(m_textBox);
    m_text = new QPlainTextEdit;
    m_text->setObjectName(QStringLiteral("edt_object_text"));
    m_text->setTabChangesFocus(true);
    m_text->setMinimumHeight(70);
    m_text->setMaximumHeight(90);
    m_text->setPlaceholderText(QStringLiteral("文字，或方括号中的表达式，如 [<head.\"单号\">]"));
    // textChanged also fires when `loadObject` calls setPlainText; `changeCurrent` drops that case
    // through `m_loading`.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_text->toPlainText();
        changeCurrent(QStringLiteral("text"), [&](ReportObject &o) { o.text = text; });
    });
    m_textForm->addRow(m_text);
    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("edt_object_format"));
    m_format->setEditable(true);
    m_format->addItems({QString(), QStringLiteral(",0.00"), QStringLiteral("0.##"), QStringLiteral("yyyy-mm-dd")});
    m_format->setToolTip(QStringLiteral("数值格式如 ,0.00 或 0.##；日期格式如 yyyy-mm-dd；留空按原样显示"));
    // currentTextChanged fires on each keystroke in the editable combo, so every character typed
    // is a separate edit of all selected objects.
    connect(m_format, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        changeSelected(QStringLiteral("format"), [&](ReportObject &o) { o.format = text; });
    });
    m_textForm->addRow(QStringLiteral("格式"), m_format);
    layout->addWidget(m_textBox);

    m_fontBox = new QGroupBox(QStringLiteral("字体与对齐"));
    auto *fontForm = new QFormLayout(m_fontBox);
    m_fontFamily = new QFontComboBox;
    m_fontFamily->setObjectName(QStringLiteral("edt_font_family"));
    connect(m_fontFamily, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        changeSelected(QStringLiteral("family"), [&](ReportObject &o) { o.font.family = font.family(); });
    });
    fontForm->addRow(QStringLiteral("字体"), m_fontFamily);
    m_fontSize = new QDoubleSpinBox;
    m_fontSize->setObjectName(QStringLiteral("edt_font_size"));
    m_fontSize->setRange(4, 96);
    m_fontSize->setDecimals(1);
    m_fontSize->setSingleStep(0.5);
    connect(m_fontSize, &QDoubleSpinBox::valueChanged, this, [this](double size) {
        changeSelected(QStringLiteral("size"), [&](ReportObject &o) { o.font.pointSize = size; });
    });
    m_bold = styleButton("btn_bold", QStringLiteral("B"), QStringLiteral("粗体"));
    m_italic = styleButton("btn_italic", QStringLiteral("I"), QStringLiteral("斜体"));
    m_underline = styleButton("btn_underline", QStringLiteral("U"), QStringLiteral("下划线"));
    // Each letter is drawn in its own style, taken from a copy of the button's own font, so the
    // buttons show what they do.
    QFont font = m_bold->font();
    font.setBold(true);
    m_bold->setFont(font);
    font.setBold(false);
    font.setItalic(true);
    m_italic->setFont(font);
    font.setItalic(false);
    font.setUnderline(true);
    m_underline->setFont(font);
    connect(m_bold, &QToolButton::toggled, this, [this](bool on) {
        changeSelected(QStringLiteral("bold"), [&](ReportObject &o) { o.font.bold = on; });
    });
    connect(m_italic, &QToolButton::toggled, this, [this](bool on) {
        changeSelected(QStringLiteral("italic"), [&](ReportObject &o) { o.font.italic = on; });
    });
    connect(m_underline, &QToolButton::toggled, this, [this](bool on) {
        changeSelected(QStringLiteral("underline"), [&](ReportObject &o) { o.font.underline = on; });
    });
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_fontSize, 1);
    sizeRow->addWidget(m_bold);
    sizeRow->addWidget(m_italic);
    sizeRow->addWidget(m_underline);
    fontForm->addRow(QStringLiteral("字号"), sizeRow);
    m_hAlign = new QComboBox;
    m_hAlign->setObjectName(QStringLiteral("cmb_halign"));
    m_hAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    // The item index is stored as the alignment itself, so the item order (left, centre, right;
    // top, centre, bottom) must match the values the rest of the report code reads.
    connect(m_hAlign, &QComboBox::currentIndexChanged, this, [this](int index) {
        changeSelected(QStringLiteral("halign"), [&](ReportObject &o) { o.hAlign = index; });
    });
    m_vAlign = new QComboBox;
    m_vAlign->setObjectName(QStringLiteral("cmb_valign"));
    m_vAlign->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    connect(m_vAlign, &QComboBox::currentIndexChanged, this, [this](int index) {
        changeSelected(QStringLiteral("valign"), [&](ReportObject &o) { o.vAlign = index; });
    });
    auto *alignRow = new QHBoxLayout;
    alignRow->addWidget(m_hAlign, 1);
    alignRow->addWidget(m_vAlign, 1);
    fontForm->addRow(QStringLiteral("对齐"), alignRow);
    m_wordWrap = new QCheckBox(QStringLiteral("自动换行"));
    m_wordWrap->setObjectName(QStringLiteral("chk_word_wrap"));
    connect(m_wordWrap, &QCheckBox::toggled, this, [this](bool on) {
        changeSelected(QStringLiteral("wrap"), [&](ReportObject &o) { o.wordWrap = on; });
    });
    m_canGrow = new QCheckBox(QStringLiteral("自动伸展"));
    m_canGrow->setObjectName(QStringLiteral("chk_can_grow"));
    m_canGrow->setToolTip(QStringLiteral("文字放不下时对象和带区随之变高"));
    connect(m_canGrow, &QCheckBox::toggled, this, [this](bool on) {
        changeSelected(QStringLiteral("grow"), [&](ReportObject &o) { o.canGrow = on; });
    });
    auto *flowRow = new QHBoxLayout;
    flowRow->addWidget(m_wordWrap);
    flowRow->addWidget(m_canGrow);
    flowRow->addStretch();
    fontForm->addRow(QString(), flowRow);
    layout->addWidget(m_fontBox);

    m_lineBox = new QGroupBox(QStringLiteral("边框与线条"));
    m_lineForm = new QFormLayout(m_lineBox);
    m_frameRow = new QWidget;
    auto *frameRow = new QHBoxLayout(m_frameRow);
    frameRow->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, const char *> sides[] = {
        {"左", "chk_frame_left"}, {"上", "chk_frame_top"}, {"右", "chk_frame_right"}, {"下", "chk_frame_bottom"}};
    // Maps check box i to its frame bit, in the same left, top, right, bottom order as `sides`.
    const int flags[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i) {
        m_frame[i] = new QCheckBox(QString::fromUtf8(sides[i].first));
        m_frame[i]->setObjectName(QLatin1String(sides[i].second));
        const int flag = flags[i];
        connect(m_frame[i], &QCheckBox::toggled, this, [this, flag](bool on) {
            // Sets or clears only this side's bit on each selected object and keeps its other
            // sides; e.g. a frame of left|top with top unticked becomes left.
            changeSelected(QStringLiteral("frame"), [&](ReportObject &o) { o.frame = on ? (o.frame | flag) : (o.frame & ~flag); });
        });
        frameRow->addWidget(m_frame[i]);
    }
    auto *allSides = new QToolButton;
    allSides->setText(QStringLiteral("全部"));
    allSides->setAutoRaise(true);
    // When all four boxes, which show the current object, are ticked, this clears every side;
    // otherwise it sets all four. The result is written to every selected object.
    connect(allSides, &QToolButton::clicked, this, [this] {
        const bool all = !(m_frame[0]->isChecked() && m_frame[1]->isChecked() && m_frame[2]->isChecked() &&
                           m_frame[3]->isChecked());
        changeSelected(QStringLiteral("frame"), [&](ReportObject &o) { o.frame = all ? FrameAll : FrameNone; });
    });
    frameRow->addWidget(allSides);
    frameRow->addStretch();
    m_lineForm->addRow(QStringLiteral("边框"), m_frameRow);
    m_lineWidth = new QDoubleSpinBox;
    m_lineWidth->setObjectName(QStringLiteral("edt_line_width"));
    // Widths are in mm, from 0.05 to 10.
    m_lineWidth->setRange(0.05, 10);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    m_lineWidth->setSuffix(QStringLiteral(" mm"));
    connect(m_lineWidth, &QDoubleSpinBox::valueChanged, this, [this](double width) {
        changeSelected(QStringLiteral("linewidth"), [&](ReportObject &o) { o.lineWidth = width; });
    });
    m_lineForm->addRow(QStringLiteral("线宽"), m_lineWidth);
    m_color = new QToolButton;
    m_color->setObjectName(QStringLiteral("btn_color"));
    m_color->setText(QStringLiteral("颜色…"));
    m_color->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_color, &QToolButton::clicked, this, [this] { chooseColor(false); });
    m_fill = new QToolButton;
    m_fill->setObjectName(QStringLiteral("btn_fill"));
    m_fill->setText(QStringLiteral("填充…"));
    m_fill->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // With MenuButtonPopup, the main part opens the colour dialog and the arrow opens a menu whose
    // "no fill" stores an invalid QColor.
    m_fill->setPopupMode(QToolButton::MenuButtonPopup);
    auto *fillMenu = new QMenu(m_fill);
    fillMenu->addAction(QStringLiteral("无填充"), this, [this] {
        changeSelected(QStringLiteral("fill"), [](ReportObject &o) { o.fill = QColor(); });
    });
    m_fill->setMenu(fillMenu);
    connect(m_fill, &QToolButton::clicked, this, [this] { chooseColor(true); });
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(m_color);
    colorRow->addWidget(m_fill);
    colorRow->addStretch();
    m_lineForm->addRow(QStringLiteral("颜色"), colorRow);
    layout->addWidget(m_lineBox);

    m_barcodeBox = new QGroupBox(QStringLiteral("条码"));
    auto *barcodeForm = new QFormLayout(m_barcodeBox);
    m_barcode = new QComboBox;
    m_barcode->setObjectName(QStringLiteral("cmb_barcode"));
    m_barcode->addItems({QStringLiteral("Code 128"), QStringLiteral("二维码 (QR)")});
    // Index 1 selects QR and any other index selects Code 128, following the item order above.
    connect(m_barcode, &QComboBox::currentIndexChanged, this, [this](int index) {
        changeSelected(QStringLiteral("barcode"),
                       [&](ReportObject &o) { o.barcode = index == 1 ? BarcodeKind::QR : BarcodeKind::Code128; });
    });
    barcodeForm->addRow(QStringLiteral("类型"), m_barcode);
    layout->addWidget(m_barcodeBox);

    m_pictureBox = new QGroupBox(QStringLiteral("图片"));
    auto *pictureRow = new QHBoxLayout(m_pictureBox);
    m_pictureState = new QLabel;
    auto *load = new QPushButton(QStringLiteral("载入…"));
    load->setObjectName(QStringLiteral("btn_load_picture"));
    connect(load, &QPushButton::clicked, this, &DesignerProperties::loadPicture);
    auto *clear = new QPushButton(QStringLiteral("清除"));
    clear->setObjectName(QStringLiteral("btn_clear_picture"));
    // Clears the picture of the current object only, like loading one.
    connect(clear, &QPushButton::clicked, this, [this] {
        changeCurrent(QStringLiteral("picture"), [](ReportObject &o) { o.picture.clear(); });
    });
    pictureRow->addWidget(m_pictureState, 1);
    pictureRow->addWidget(load);
    pictureRow->addWidget(clear);
    layout->addWidget(m_pictureBox);

    layout->addStretch();
    return page;
}

// Builds the band editor; `loadBand` shows only the rows that apply to the band's kind.
QWidget *DesignerProperties::buildBandPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *box = new QGroupBox(QStringLiteral("带区"));
    m_bandForm = new QFormLayout(box);
    m_bandTitle = new QLabel;
    m_bandForm->addRow(QStringLiteral("类型"), m_bandTitle);
    // A band is at least 1 mm high.
    m_bandHeight = millimetreBox("edt_band_height", 1, 2000);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        changeBand(QStringLiteral("height"), [&](Band &b) { b.height = value; });
    });
    m_bandForm->addRow(QStringLiteral("高度"), m_bandHeight);
    m_dataset = new QComboBox;
    m_dataset->setObjectName(QStringLiteral("cmb_band_dataset"));
    // This also fires when `showChoices` rebuilds the items during `reload`; `changeBand` drops
    // those changes through `m_loading`.
    connect(m_dataset, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        changeBand(QStringLiteral("dataset"), [&](Band &b) { b.dataset = text; });
    });
    m_bandForm->addRow(QStringLiteral("数据集"), m_dataset);
    m_condition = new QLineEdit;
    m_condition->setObjectName(QStringLiteral("edt_band_condition"));
    m_condition->setPlaceholderText(QStringLiteral("如 <head.\"部门\">"));
    connect(m_condition, &QLineEdit::textEdited, this, [this](const QString &text) {
        changeBand(QStringLiteral("condition"), [&](Band &b) { b.condition = text; });
    });
    m_bandForm->addRow(QStringLiteral("分组条件"), m_condition);
    m_masterField = new QComboBox;
    m_masterField->setObjectName(QStringLiteral("cmb_master_field"));
    m_masterField->setEditable(true);
    connect(m_masterField, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        changeBand(QStringLiteral("master"), [&](Band &b) { b.masterField = text; });
    });
    m_bandForm->addRow(QStringLiteral("主表字段"), m_masterField);
    m_detailField = new QComboBox;
    m_detailField->setObjectName(QStringLiteral("cmb_detail_field"));
    m_detailField->setEditable(true);
    connect(m_detailField, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        changeBand(QStringLiteral("detail"), [&](Band &b) { b.detailField = text; });
    });
    m_bandForm->addRow(QStringLiteral("明细字段"), m_detailField);
    m_repeat = new QCheckBox(QStringLiteral("每页重复"));
    m_repeat->setObjectName(QStringLiteral("chk_band_repeat"));
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) {
        changeBand(QStringLiteral("repeat"), [&](Band &b) { b.repeatOnEveryPage = on; });
    });
    m_bandForm->addRow(QString(), m_repeat);
    m_newPage = new QCheckBox(QStringLiteral("从新页开始"));
    m_newPage->setObjectName(QStringLiteral("chk_band_new_page"));
    connect(m_newPage, &QCheckBox::toggled, this, [this](bool on) {
        changeBand(QStringLiteral("newpage"), [&](Band &b) { b.startNewPage = on; });
    });
    m_bandForm->addRow(QString(), m_newPage);
    layout->addWidget(box);
    auto *hint = new QLabel(QStringLiteral("拖动带区的下边缘可改变其高度；右键可上移、下移或删除带区。"));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #606060;"));
    layout->addWidget(hint);
    layout->addStretch();
    return page;
}

// Chooses the page in priority order: an existing current object, else the selected band, else the
// report. `m_loading` stays true throughout, so editor signals raised here write nothing back.
void DesignerProperties::reload()
{
    m_loading = true;
    const QString current = m_document.currentObject();
    if (const ReportObject *object = m_document.object(current)) {
        m_pages->setCurrentWidget(m_objectPage);
        // `another` is true when the selection moved to a different object than the one last
        // shown, so the text cursor is moved even if the text is equal.
        loadObject(*object, current != m_shownObject);
        m_shownObject = current;
    } else if (const Band *band = m_document.band(m_document.selectedBand())) {
        m_pages->setCurrentWidget(m_bandPage);
        loadBand(*band);
        m_shownObject.clear();
    } else {
        m_pages->setCurrentWidget(m_reportPage);
        const ReportTemplate &report = m_document.report();
        display(m_reportName, report.name);
        const PageSetup &page = report.page;
        // Rebuilt in full on each reload; the summary is a label and is never edited here.
        m_pageSummary->setText(QStringLiteral("%1 × %2 mm，%3\n页边距 左 %4 上 %5 右 %6 下 %7 mm")
                                   .arg(page.width)
                                   .arg(page.height)
                                   .arg(page.landscape ? QStringLiteral("横向") : QStringLiteral("纵向"))
                                   .arg(page.marginLeft)
                                   .arg(page.marginTop)
                                   .arg(page.marginRight)
                                   .arg(page.marginBottom));
        m_shownObject.clear();
    }
    m_loading = false;
}

// Fills every object editor, including ones it hides, and shows per kind: text for text, barcode
// and picture; format and font only for text. Lines and frames appear for all but barcodes, with
// frame sides only for text and pictures. Fill is hidden for lines, and the barcode and picture
// groups only for their own kind.
void DesignerProperties::loadObject(const ReportObject &object, bool another)
{
    const bool text = object.kind == ObjectKind::Text;
    const bool hasText = text || object.kind == ObjectKind::Barcode || object.kind == ObjectKind::Picture;
    m_kind->setText(objectKindTitle(object.kind));
    display(m_name, object.name);

    m_textBox->setVisible(hasText);
    m_textBox->setTitle(object.kind == ObjectKind::Picture ? QStringLiteral("图片表达式")
                        : object.kind == ObjectKind::Barcode ? QStringLiteral("条码内容")
                                                             : QStringLiteral("文本"));
    m_textForm->setRowVisible(m_format, text);
    // Only replaces a text that differs, so the cursor is kept while the user types; setPlainText
    // puts the cursor at the start, hence the move to the end.
    if (m_text->toPlainText() != object.text) {
        m_text->setPlainText(object.text);
        m_text->moveCursor(QTextCursor::End);
    } else if (another) {
        m_text->moveCursor(QTextCursor::End);
    }
    showEditable(m_format, object.format);

    m_fontBox->setVisible(text);
    if (m_fontFamily->currentFont().family() != object.font.family)
        m_fontFamily->setCurrentFont(QFont(object.font.family));
    display(m_fontSize, object.font.pointSize);
    m_bold->setChecked(object.font.bold);
    m_italic->setChecked(object.font.italic);
    m_underline->setChecked(object.font.underline);
    m_hAlign->setCurrentIndex(object.hAlign);
    m_vAlign->setCurrentIndex(object.vAlign);
    m_wordWrap->setChecked(object.wordWrap);
    m_canGrow->setChecked(object.canGrow);

    m_lineBox->setVisible(object.kind != ObjectKind::Barcode);
    m_lineForm->setRowVisible(m_frameRow, object.kind == ObjectKind::Text || object.kind == ObjectKind::Picture);
    const int flags[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i)
        m_frame[i]->setChecked(object.frame & flags[i]);
    display(m_lineWidth, object.lineWidth);
    m_color->setIcon(swatch(object.color));
    m_fill->setIcon(swatch(object.fill));
    m_fill->setVisible(object.kind != ObjectKind::Line);

    m_barcodeBox->setVisible(object.kind == ObjectKind::Barcode);
    m_barcode->setCurrentIndex(object.barcode == BarcodeKind::QR ? 1 : 0);
    m_pictureBox->setVisible(object.kind == ObjectKind::Picture);
    // Rounds up to whole KB: 1 byte shows as 1 KB, 1024 as 1 and 1025 as 2.
    m_pictureState->setText(object.picture.isEmpty() ? QStringLiteral("未载入图片")
                                                     : QStringLiteral("已载入 %1 KB").arg((object.picture.size() + 1023) / 1024));

    const double values[] = {object.rect.left(), object.rect.top(), object.rect.width(), object.rect.height()};
    for (int i = 0; i < 4; ++i)
        display(m_rect[i], values[i]);
}

// The title reads kind（name）. Dataset is shown for data bands, the condition for group headers,
// master and detail fields for detail data bands, and repeating for headers that allow it.
void DesignerProperties::loadBand(const Band &band)
{
    m_bandTitle->setText(bandKindTitle(band.kind) + QStringLiteral("（") + band.name + QStringLiteral("）"));
    display(m_bandHeight, band.height);
    const bool data = isDataBand(band.kind);
    const bool detail = band.kind == BandKind::DetailData;
    m_bandForm->setRowVisible(m_dataset, data);
    m_bandForm->setRowVisible(m_condition, band.kind == BandKind::GroupHeader);
    m_bandForm->setRowVisible(m_masterField, detail);
    m_bandForm->setRowVisible(m_detailField, detail);
    m_bandForm->setRowVisible(m_repeat, isRepeatableHeader(band.kind));
    // The choices are read from the engine on every reload, so datasets added or removed there
    // appear the next time a band is shown.
    QStringList datasets;
    for (const ReportDatasetPtr &dataset : m_engine.datasets())
        datasets << dataset->name();
    showChoices(m_dataset, datasets, band.dataset);
    display(m_condition, band.condition);
    m_repeat->setChecked(band.repeatOnEveryPage);
    m_newPage->setChecked(band.startNewPage);
    if (detail) {
        // The master is the nearest master data band above this one.
        QString master;
        const auto &bands = m_document.report().bands;
        // Walks up from the band just above this one and stops at the first master data band with
        // a dataset set; one with an empty dataset is passed over.
        for (int i = m_document.bandIndex(band.name) - 1; i >= 0 && master.isEmpty(); --i)
            if (bands[i].kind == BandKind::MasterData)
                master = bands[i].dataset;
        showChoices(m_masterField, fieldsOf(master), band.masterField);
        showChoices(m_detailField, fieldsOf(band.dataset), band.detailField);
    }
}

// Fields of the first engine dataset with this exact name; an empty list when none matches.
QStringList DesignerProperties::fieldsOf(const QString &dataset) const
{
    for (const ReportDatasetPtr &candidate : m_engine.datasets())
        if (candidate->name() == dataset)
            return candidate->fieldNames();
    return {};
}

// Skipped while loading or when no object is current. The key is the name, a colon and the field,
// e.g. "title:rect2". The object is looked up again inside the edit, and a name that no longer
// exists changes nothing.
void DesignerProperties::changeCurrent(const QString &field, const std::function<void(ReportObject &)> &change)
{
    const QString name = m_document.currentObject();
    if (m_loading || name.isEmpty())
        return;
    m_document.edit(name + QLatin1Char(':') + field, [&](ReportTemplate &report) {
        if (ReportObject *object = report.findObject(name))
            change(*object);
    });
}

// Same as `changeCurrent` but for all selected objects, with the names joined by commas in the
// key, e.g. "a,b:bold"; a name not found is skipped.
void DesignerProperties::changeSelected(const QString &field, const std::function<void(ReportObject &)> &change)
{
    const QStringList names = m_document.selectedObjects();
    if (m_loading || names.isEmpty())
        return;
    m_document.edit(names.join(QLatin1Char(',')) + QLatin1Char(':') + field, [&](ReportTemplate &report) {
        for (const QString &name : names)
            if (ReportObject *object = report.findObject(name))
                change(*object);
    });
}

// Same pattern for the selected band, skipped while loading or when no band is selected.
void DesignerProperties::changeBand(const QString &field, const std::function<void(Band &)> &change)
{
    const QString name = m_document.selectedBand();
    if (m_loading || name.isEmpty())
        return;
    m_document.edit(name + QLatin1Char(':') + field, [&](ReportTemplate &report) {
        if (Band *band = report.findBand(name))
            change(*band);
    });
}

// The dialog starts from the current object's colour, or from white for fill when it has none. The
// chosen colour is then applied to every selected object. Cancelling returns an invalid colour and
// changes nothing.
void DesignerProperties::chooseColor(bool fill)
{
    const ReportObject *object = m_document.object(m_document.currentObject());
    if (!object)
        return;
    const QColor start = fill ? (object->fill.isValid() ? object->fill : QColor(Qt::white)) : object->color;
    const QColor color = QColorDialog::getColor(start, this, fill ? QStringLiteral("填充颜色") : QStringLiteral("颜色"));
    if (!color.isValid())
        return;
    changeSelected(fill ? QStringLiteral("fill") : QStringLiteral("color"), [&](ReportObject &o) {
        (fill ? o.fill : o.color) = color;
    });
}

// Stores the raw file bytes in the current object only; an empty path means the dialog was
// cancelled.
void DesignerProperties::loadPicture()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("载入图片"), QString(),
                                                      QStringLiteral("图片 (*.png *.jpg *.jpeg)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // The size is checked before opening, so an oversized file is never read; a file that cannot
    // be opened gets the same warning.
    if (file.size() > kMostPictureBytes || !file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(this, QStringLiteral("载入图片"),
                             QStringLiteral("无法载入图片“%1”：文件无法读取或大于 8 MB。").arg(path));
        return;
    }
    const QByteArray bytes = file.readAll();
    changeCurrent(QStringLiteral("picture"), [&](ReportObject &o) { o.picture = bytes; });
}

// Returns false when no object is current or it is a line or rectangle. Otherwise the insertion
// fires textChanged, which writes the new text to the current object through `changeCurrent`.
// Focus then returns to the editor so typing can go on.
bool DesignerProperties::insertIntoText(const QString &text)
{
    const ReportObject *object = m_document.object(m_document.currentObject());
    if (!object || object->kind == ObjectKind::Line || object->kind == ObjectKind::Rect)
        return false;
    QTextCursor cursor = m_text->textCursor();
    cursor.insertText(text);
    m_text->setTextCursor(cursor);
    m_text->setFocus(Qt::OtherFocusReason);
    return true;
}

// Selecting everything lets the next keystrokes replace the whole text.
void DesignerProperties::editText()
{
    m_text->setFocus(Qt::OtherFocusReason);
    m_text->selectAll();
}

} // namespace kt::report
