#pragma once

#include "client/document/templatesizedialog.h"
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasource.h"

class QPushButton;
class QSplitter;

namespace kt::widgets {
class Grid;
}

namespace kt::document {

// "打印": the user picks one of the templates the caller offers (cds_show,
// shown by show_name) and, when the caller shows the second list, the print
// head (cds_print_company, shown by print_company_name). The caller reads
// bDirty and the two current rows afterwards.
class TKTOrder_SelectPrint : public TTemplateSizeDialog {
    Q_OBJECT
public:
    explicit TKTOrder_SelectPrint(QWidget *parent = nullptr);

    dataset::TClientDataSet cds_show;          // fr3_number, show_name
    dataset::TClientDataSet cds_print_company; // print_company_number, print_company_name, print_company_address

    // The print-head list and its splitter are hidden until the caller shows them.
    void showPrintCompanies(bool show);
    bool printCompaniesShown() const;

    widgets::Grid *grid_show = nullptr;
    widgets::Grid *grid_print_company = nullptr;
    QPushButton *btn_ok = nullptr;     // "确定"; a double click on either list does the same
    QPushButton *btn_cancel = nullptr; // "取消"

private:
    dataset::TDataSource ds_show;
    dataset::TDataSource ds_print_company;
    bool m_companiesShown = false;
};

} // namespace kt::document
