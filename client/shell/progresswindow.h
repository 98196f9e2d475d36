#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace kt::shell {

// The small window that shows how far a long piece of work has come.
class TLoadFrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TLoadFrmProgress(const QString &text, QWidget *parent = nullptr);
    void setPosition(int position); // 0…100; repaints at once
    int position() const;
    void setText(const QString &text);

private:
    QLabel *m_label;
    QProgressBar *m_bar;
};

} // namespace kt::shell
