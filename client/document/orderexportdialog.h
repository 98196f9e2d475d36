#pragma once

#include "client/document/templatesizedialog.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

class QPushButton;

namespace kt::widgets {
class Grid;
}

namespace kt::document {

// "导出": the user picks one of the grids and tree lists the caller offers.
// The caller fills cds_sel (caption_name, component_number), shows the
// dialog and, when bDirty is set, takes the current cds_sel row.
class TKTOrder_Export : public TTemplateSizeDialog {
    Q_OBJECT
public:
    explicit TKTOrder_Export(QWidget *parent = nullptr);

    dataset::TClientDataSet cds_sel;

    widgets::Grid *grid_sel = nullptr;
    QPushButton *search_btn_ok = nullptr;     // "确定"; a double click on a row does the same
    QPushButton *search_btn_cancel = nullptr; // "取消"

private:
    // Confirms the current row; with nothing offered nothing happens.
    void okClick();

    dataset::TDataSource ds_sel;
};

} // namespace kt::document
