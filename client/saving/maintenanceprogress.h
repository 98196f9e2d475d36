#pragma once

// The window shown while stock and FIFO data are put right: what is being
// done, how far the materials have got, and a button that stops the work
// after the material in hand.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kt::saving {

class TMaintenanceProgress : public QDialog {
    Q_OBJECT
public:
    explicit TMaintenanceProgress(QWidget *parent = nullptr);

    void setStage(const QString &text);
    // One material reached; false once the user asked to stop.
    bool step(int done, int total, int material_number);
    bool cancelled() const { return m_cancelled; }

private:
    QLabel *m_stage;
    QLabel *m_detail;
    QProgressBar *m_bar;
    QPushButton *m_cancel;
    bool m_cancelled = false;
};

} // namespace kt::saving
