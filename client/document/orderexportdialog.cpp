/*
 * Shows the export choices in a one-column, read-only grid. A double click or OK runs okClick,
 * which confirms only when cds_sel has rows; Cancel rejects the dialog.
 */
#include "client/document/orderexportdialog.h"

#include "platform/widgets/grid.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace kt::document {

using dataset::FieldType;

TKTOrder_Export::TKTOrder_Export(QWidget *parent)
    : TTemplateSizeDialog(QStringLiteral("导出"), QSize(400, 302), parent)
{
    // caption_name holds up to 2000 characters. component_number has no grid column.
    cds_sel.fieldDefs() = {{QStringLiteral("caption_name"), FieldType::String, 2000},
                           {QStringLiteral("component_number"), FieldType::Integer}};
    cds_sel.createDataSet();
    ds_sel.setDataSet(&cds_sel);

    grid_sel = new widgets::Grid(this);
    grid_sel->addColumn(QStringLiteral("caption_name"), QStringLiteral("导出表单"))->setWidth(360);
    grid_sel->setEditing(false);
    grid_sel->setDataSource(&ds_sel);
    // A double click on a cell confirms the same way as OK.
    connect(grid_sel, &widgets::BandedView::cellDoubleClicked, this, &TKTOrder_Export::okClick);

    search_btn_ok = new QPushButton(QStringLiteral("确定"), this);
    search_btn_cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(search_btn_ok, &QPushButton::clicked, this, &TKTOrder_Export::okClick);
    connect(search_btn_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(search_btn_ok);
    buttons->addWidget(search_btn_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid_sel, 1);
    layout->addLayout(buttons);
}

void TKTOrder_Export::okClick()
{
    // With no rows nothing happens and the dialog stays open.
    if (!cds_sel.isEmpty())
        confirm();
}

} // namespace kt::document
