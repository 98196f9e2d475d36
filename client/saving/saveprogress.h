#pragma once

#include <QDialog>

namespace kt::saving {

// The small borderless window shown while a document is being saved.
class TLoadFrmSave : public QDialog {
    Q_OBJECT
public:
    explicit TLoadFrmSave(QWidget *parent = nullptr);
};

} // namespace kt::saving
