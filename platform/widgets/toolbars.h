#pragma once

#include <QToolBar>

class QLineEdit;
class QVBoxLayout;

namespace kt::widgets {

// A toolbar of buttons and edit boxes. Items can stand at the right end;
// a button with an icon shows icon and caption; "begin group" puts a
// separator before an item.
class ToolBar : public QToolBar {
    Q_OBJECT
    Q_PROPERTY(int row READ row)
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    enum class EditPlacement { Left, Right, Stretch };

    explicit ToolBar(const QString &caption, QWidget *parent = nullptr);

    QAction *addButton(const QString &caption, const QIcon &icon = QIcon(), bool rightAligned = false,
                       bool beginGroup = false);
    // An edit box; its action (for visibility) is editBoxAction(box).
    QLineEdit *addEditBox(EditPlacement placement, int width = 120, bool beginGroup = false);
    QAction *editBoxAction(QLineEdit *box) const;
    int row() const { return m_row; }

private:
    friend class BarDock;
    void place(QAction *action, bool rightAligned, bool beginGroup);

    QAction *m_spacer = nullptr; // between the left and the right items
    int m_row = 0;
    int m_tag = 0;
};

// Where a window's toolbars dock: rows of toolbars from the top down, each
// toolbar taking the whole row or its own width. Toolbars cannot be closed,
// moved or customised by the user.
class BarDock : public QWidget {
    Q_OBJECT
public:
    explicit BarDock(QWidget *parent = nullptr);

    void addToolBar(ToolBar *toolBar, int row = 0, bool wholeRow = true);
    QList<ToolBar *> toolBars() const { return m_toolBars; }
    int rowCount() const;

private:
    QVBoxLayout *m_rows;
    QList<ToolBar *> m_toolBars;
    QList<int> m_rowNumbers; // sorted, one per row layout
};

} // namespace kt::widgets
