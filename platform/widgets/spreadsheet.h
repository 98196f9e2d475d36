#pragma once

#include <QTableWidget>

namespace kt::widgets {

// A sheet of text cells with lettered columns. Cells are addressed by
// column and row index, both from 0. endEdit() tells that the user finished
// typing into a cell. The whole sheet saves into bytes (for a blob field)
// and loads back.
class SpreadSheet : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool gridLines READ showGrid WRITE setShowGrid)
    Q_PROPERTY(bool headers READ headersShown WRITE setHeadersShown)
    Q_PROPERTY(int tag MEMBER m_tag)
public:
    explicit SpreadSheet(int rows = 50, int columns = 26, QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    bool headersShown() const;
    void setHeadersShown(bool on);

    QString cellText(int column, int row) const;
    void setCellText(int column, int row, const QString &text);

    QByteArray save() const;
    // False (and the sheet unchanged) when the bytes are not a saved sheet.
    bool load(const QByteArray &bytes);

    static QString columnName(int column); // A, B, ..., Z, AA, ...

signals:
    void endEdit(int column, int row);

private:
    QString m_caption;
    bool m_loading = false;
    int m_tag = 0;
};

} // namespace kt::widgets
