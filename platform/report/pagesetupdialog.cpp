/*
 * Lets the user edit a PageSetup: a paper size picked from a fixed list or typed in, an
 * orientation, and four margins in millimetres. The constructor builds the widgets and loads them
 * from the page it is given. paperChosen keeps the width and height boxes in step with the chosen
 * paper, and pageSetup reads every widget back into a new PageSetup. Width and height always hold
 * the portrait size. Landscape is kept only as a flag, and PreparedReport::pageSize swaps the two
 * sides when it is set.
 */
#include "platform/report/pagesetupdialog.h"

#include "platform/report/windowparts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kt::report {

namespace {

// One fixed paper: the label shown in the combo box and its size in millimetres, always portrait.
struct Paper {
    const char *name;
    double width, height; // mm, portrait
};

// The combo box indices follow this array. The next index after its last entry is the custom entry
// added after the loop.
constexpr Paper kPapers[] = {
    {"A4 (210 × 297 mm)", 210, 297},
    {"A5 (148 × 210 mm)", 148, 210},
    {"B5 (176 × 250 mm)", 176, 250},
    {"Letter (216 × 279 mm)", 215.9, 279.4},
};

} // namespace

PageSetupDialog::PageSetupDialog(const PageSetup &page, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("页面设置"));

    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("cmb_paper"));
    for (const Paper &paper : kPapers)
        m_paper->addItem(QString::fromUtf8(paper.name));
    m_paper->addItem(QStringLiteral("自定义"));
    m_width = millimetreBox("edt_page_width", 20, 2000);
    m_height = millimetreBox("edt_page_height", 20, 2000);

    auto *paperBox = new QGroupBox(QStringLiteral("纸张"));
    auto *paperForm = new QFormLayout(paperBox);
    paperForm->addRow(QStringLiteral("纸张大小"), m_paper);
    paperForm->addRow(QStringLiteral("宽度"), m_width);
    paperForm->addRow(QStringLiteral("高度"), m_height);

    m_portrait = new QRadioButton(QStringLiteral("纵向"));
    m_portrait->setObjectName(QStringLiteral("rb_portrait"));
    m_landscape = new QRadioButton(QStringLiteral("横向"));
    m_landscape->setObjectName(QStringLiteral("rb_landscape"));
    auto *orientationBox = new QGroupBox(QStringLiteral("方向"));
    auto *orientation = new QHBoxLayout(orientationBox);
    orientation->addWidget(m_portrait);
    orientation->addWidget(m_landscape);
    orientation->addStretch();

    auto *marginBox = new QGroupBox(QStringLiteral("页边距"));
    auto *margins = new QGridLayout(marginBox);
    // Margins are kept in the order left, top, right, bottom. The same index is used in `values`,
    // in m_margins and in pageSetup().
    const std::pair<const char *, const char *> sides[] = {
        {"左", "edt_margin_left"}, {"上", "edt_margin_top"}, {"右", "edt_margin_right"}, {"下", "edt_margin_bottom"}};
    const double values[] = {page.marginLeft, page.marginTop, page.marginRight, page.marginBottom};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetreBox(sides[i].second, 0, 100);
        m_margins[i]->setValue(values[i]);
        // Two margins per row. i=0 (left) goes to row 0, columns 0–1; i=1 (top) to row 0, columns
        // 2–3; i=2 (right) to row 1, columns 0–1; i=3 (bottom) to row 1, columns 2–3.
        margins->addWidget(new QLabel(QString::fromUtf8(sides[i].first)), i / 2, (i % 2) * 2);
        margins->addWidget(m_margins[i], i / 2, (i % 2) * 2 + 1);
    }

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(paperBox);
    layout->addWidget(orientationBox);
    layout->addWidget(marginBox);
    layout->addWidget(buttons);

    // Defaults to the custom index, 4 with four papers. A page matches a paper only if its width
    // and height both equal the paper's portrait size. For example, 210 × 297 picks A4, while 200
    // × 297 stays custom.
    int chosen = int(std::size(kPapers));
    for (int i = 0; i < int(std::size(kPapers)); ++i)
        if (qFuzzyCompare(kPapers[i].width, page.width) && qFuzzyCompare(kPapers[i].height, page.height))
            chosen = i;
    // The page's own size goes into the boxes first, so a custom size survives; for a listed
    // paper, paperChosen writes the same table values over it.
    m_width->setValue(page.width);
    m_height->setValue(page.height);
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
    m_paper->setCurrentIndex(chosen);
    // The combo box is synced by this direct call. The signal is connected only afterwards, so
    // later selections also update the boxes.
    paperChosen();
    connect(m_paper, &QComboBox::currentIndexChanged, this, &PageSetupDialog::paperChosen);
}

// A listed paper writes its portrait size into the boxes and locks them. Choosing the custom entry
// only unlocks them, so they keep the last size shown.
void PageSetupDialog::paperChosen()
{
    const int index = m_paper->currentIndex();
    const bool custom = index >= int(std::size(kPapers));
    m_width->setEnabled(custom);
    m_height->setEnabled(custom);
    if (!custom) {
        m_width->setValue(kPapers[index].width);
        m_height->setValue(kPapers[index].height);
    }
}

// Only the size, the orientation flag and the four margins are read from the widgets. The margins
// follow the left, top, right, bottom order of m_margins.
PageSetup PageSetupDialog::pageSetup() const
{
    PageSetup page;
    page.width = m_width->value();
    page.height = m_height->value();
    page.landscape = m_landscape->isChecked();
    page.marginLeft = m_margins[0]->value();
    page.marginTop = m_margins[1]->value();
    page.marginRight = m_margins[2]->value();
    page.marginBottom = m_margins[3]->value();
    return page;
}

} // namespace kt::report
