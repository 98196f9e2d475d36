#pragma once

#include "platform/report/reportmodel.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QRadioButton;

// 页面设置: the paper (A4, A5, B5, Letter or a size of one's own), its
// orientation and the four margins, in millimetres.
namespace kt::report {

class PageSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PageSetupDialog(const PageSetup &page, QWidget *parent = nullptr);

    PageSetup pageSetup() const;

private:
    void paperChosen();

    QComboBox *m_paper = nullptr;
    QDoubleSpinBox *m_width = nullptr;
    QDoubleSpinBox *m_height = nullptr;
    QRadioButton *m_portrait = nullptr;
    QRadioButton *m_landscape = nullptr;
    QDoubleSpinBox *m_margins[4] = {};
};

} // namespace kt::report
