#pragma once

#include "platform/widgets/editorproperties.h"

#include <QColor>
#include <QObject>

namespace kt::widgets {

enum class SummaryKind { None, Sum, Count, Max, Min, Average };
enum class BandFixed { None, Left, Right };

// A band: a caption over a run of columns, which can be fixed at the left or
// right edge and hidden with all its columns.
class ViewBand : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int width READ width)
public:
    explicit ViewBand(QObject *parent = nullptr) : QObject(parent) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    BandFixed fixed() const { return m_fixed; }
    void setFixed(BandFixed fixed);
    Qt::Alignment captionAlignment() const { return m_alignment; }
    void setCaptionAlignment(Qt::Alignment alignment);
    int width() const; // of its shown columns, as laid out by its view
    void setWidthSource(std::function<int()> source) { m_widthSource = std::move(source); }

signals:
    void layoutChanged(); // visibility, position or fixing
    void lookChanged();   // caption

private:
    QString m_caption;
    bool m_visible = true;
    BandFixed m_fixed = BandFixed::None;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    std::function<int()> m_widthSource;
};

// A column of a grid or tree list: which field it shows, how (its editor
// properties), where (band, width, visibility) and what its footer adds up.
class ViewColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(bool editing READ editing WRITE setEditing)
    Q_PROPERTY(bool enabled READ editing WRITE setEditing)
    Q_PROPERTY(int width READ width WRITE setWidth)
    Q_PROPERTY(int bandIndex READ bandIndex WRITE setBandIndex)
    Q_PROPERTY(int groupIndex READ groupIndex WRITE setGroupIndex)
    Q_PROPERTY(QColor captionColor READ captionColor WRITE setCaptionColor)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(bool required READ required WRITE setRequired)
    Q_PROPERTY(QString editFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString currencyFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(QString identity READ identity WRITE setIdentity)
    Q_PROPERTY(bool merging READ merging WRITE setMerging)
    Q_PROPERTY(int tag MEMBER m_tag)

public:
    explicit ViewColumn(QObject *parent = nullptr) : QObject(parent) {}

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field);
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    int width() const { return m_width; }
    void setWidth(int width);
    int bandIndex() const { return m_bandIndex; }
    void setBandIndex(int band);
    int groupIndex() const { return m_groupIndex; } // -1: not grouped; else its level among grouped columns
    void setGroupIndex(int index);
    QColor captionColor() const { return m_captionColor; }
    void setCaptionColor(const QColor &color);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool required() const { return m_required; }
    void setRequired(bool on);
    bool merging() const { return m_merging; }
    void setMerging(bool on);
    // Merging decided by the view's compare callback instead of equal texts.
    bool mergingByCallback() const { return m_mergeByCallback; }
    void setMergingByCallback(bool on);

    const EditorProperties &editor() const { return m_editor; }
    void setEditor(const EditorProperties &editor);
    QString displayFormat() const { return m_editor.displayFormat; }
    void setDisplayFormat(const QString &format);
    QString identity() const { return m_editor.identity(); }
    void setIdentity(const QString &caption);

    SummaryKind footerSummary() const { return m_footer; }
    SummaryKind groupSummary() const { return m_groupFooter; }
    QString summaryFormat() const { return m_summaryFormat; } // empty: the editor's number format
    void setSummary(SummaryKind footer, SummaryKind groupFooter, const QString &format = QString());

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

signals:
    void layoutChanged();  // field, visibility, width, band, grouping
    void lookChanged();    // caption, colours, editor, summaries

private:
    QString m_caption;
    QString m_dataField;
    bool m_visible = true;
    bool m_editing = true;
    int m_width = 80;
    int m_bandIndex = 0;
    int m_groupIndex = -1;
    QColor m_captionColor;
    QColor m_color;
    bool m_required = false;
    bool m_merging = false;
    bool m_mergeByCallback = false;
    EditorProperties m_editor;
    SummaryKind m_footer = SummaryKind::None;
    SummaryKind m_groupFooter = SummaryKind::None;
    QString m_summaryFormat;
    int m_tag = 0;
};

} // namespace kt::widgets
