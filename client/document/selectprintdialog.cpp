/*
 * Builds the print chooser. Two in-memory datasets with fixed field definitions are each bound to
 * a data source and shown in a read-only, single-column grid, and the grids sit in a vertical
 * splitter above a row of OK and Cancel buttons. A double click on either grid, or OK, goes
 * through confirm, which sets bDirty and accepts. Cancel rejects and leaves bDirty as ShowModal
 * set it. The second grid starts hidden and only showPrintCompanies changes that.
 */
#include "client/document/selectprintdialog.h"

#include "platform/widgets/grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>

namespace kt::document {

using dataset::FieldType;

namespace {

// Makes a grid with one non-editable column of 430 pixels for the given field, fed by the given
// source, which the grid holds by address.
widgets::Grid *listGrid(QWidget *parent, dataset::TDataSource &source, const QString &field, const QString &caption)
{
    auto *grid = new widgets::Grid(parent);
    grid->addColumn(field, caption)->setWidth(430);
    grid->setEditing(false);
    grid->setDataSource(&source);
    return grid;
}

} // namespace

TKTOrder_SelectPrint::TKTOrder_SelectPrint(QWidget *parent)
    : TTemplateSizeDialog(QStringLiteral("打印"), QSize(468, 538), parent)
{
    // Each dataset is defined and created before its source is attached, so the grids built below
    // find its fields.
    cds_show.fieldDefs() = {{QStringLiteral("fr3_number"), FieldType::Integer},
                            {QStringLiteral("show_name"), FieldType::String, 100}};
    cds_show.createDataSet();
    ds_show.setDataSet(&cds_show);
    cds_print_company.fieldDefs() = {{QStringLiteral("print_company_number"), FieldType::Integer},
                                     {QStringLiteral("print_company_name"), FieldType::String, 100},
                                     {QStringLiteral("print_company_address"), FieldType::String, 500}};
    cds_print_company.createDataSet();
    ds_print_company.setDataSet(&cds_print_company);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter_print_company"));
    grid_show = listGrid(splitter, ds_show, QStringLiteral("show_name"), QStringLiteral("打印格式"));
    grid_print_company = listGrid(splitter, ds_print_company, QStringLiteral("print_company_name"), QStringLiteral("选择报表打印抬头"));
    grid_show->setObjectName(QStringLiteral("grid_show"));
    grid_print_company->setObjectName(QStringLiteral("grid_print_company"));
    splitter->addWidget(grid_show);
    splitter->addWidget(grid_print_company);
    // The template list gets 300 of the splitter's height and the print-head list 200, which
    // applies once that list is shown.
    splitter->setSizes({300, 200});
    // Hidden from the start, matching m_companiesShown's initial false.
    grid_print_company->hide();
    connect(grid_show, &widgets::BandedView::cellDoubleClicked, this, &TKTOrder_SelectPrint::confirm);
    connect(grid_print_company, &widgets::BandedView::cellDoubleClicked, this, &TKTOrder_SelectPrint::confirm);

    btn_ok = new QPushButton(QStringLiteral("确定"), this);
    btn_cancel = new QPushButton(QStringLiteral("取消"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    connect(btn_ok, &QPushButton::clicked, this, &TKTOrder_SelectPrint::confirm);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
}

void TKTOrder_SelectPrint::showPrintCompanies(bool show)
{
    // The flag is kept apart from isVisible, which stays false for any child while the dialog
    // itself is not shown.
    m_companiesShown = show;
    grid_print_company->setVisible(show);
}

bool TKTOrder_SelectPrint::printCompaniesShown() const
{
    return m_companiesShown;
}

} // namespace kt::document
