/*
 * Wraps a QDateTimeEdit as a value editor for a date or a date and time, using the edit's lowest
 * allowed value as the null marker because the widget cannot be empty. The constructor sets that
 * minimum and starts on it, and isNull compares against it, so editValue, setEditValue and text
 * map the marker to and from an invalid QVariant or empty text. Keys reach eventFilter through
 * watchKeys.
 */
#include "platform/widgets/dateeditor.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace kt::widgets {

namespace {
// The edit cannot be empty; its lowest value stands for null and shows blank.
const QDateTime &nullStandIn()
{
    static const QDateTime value(QDate(1752, 9, 14), QTime(0, 0));
    return value;
}
} // namespace

DateEditor::DateEditor(const EditorProperties &properties, dataset::FieldType type, QWidget *parent)
    : ValueEditor(properties, type, parent)
    , m_edit(new QDateTimeEdit(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    const bool withTime = properties.kind == EditorKind::DateTime;
    m_edit->setDisplayFormat(withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd"));
    m_edit->setCalendarPopup(true);
    m_edit->setMinimumDateTime(nullStandIn());
    m_edit->setSpecialValueText(QStringLiteral(" "));
    m_edit->setDateTime(nullStandIn());
    watchKeys(m_edit);
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] { reportEdit(); });
    connect(m_edit, &QDateTimeEdit::editingFinished, this, &ValueEditor::editingFinished);
}

bool DateEditor::eventFilter(QObject *watched, QEvent *event)
{
    // A read-only editor passes every key on, so Delete cannot clear it.
    if (watched == m_edit && event->type() == QEvent::KeyPress && !m_readOnly) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete) {
            m_edit->setDateTime(nullStandIn());
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            m_edit->interpretText(); // the typed date counts before the editor finishes
    }
    return ValueEditor::eventFilter(watched, event);
}

bool DateEditor::isNull() const
{
    return m_edit->dateTime() == nullStandIn();
}

QVariant DateEditor::editValue() const
{
    if (isNull())
        return QVariant();
    // Only the Date kind drops the time part; any other kind returns the full QDateTime.
    if (properties().kind == EditorKind::Date)
        return m_edit->date();
    return m_edit->dateTime();
}

void DateEditor::setEditValue(const QVariant &value)
{
    if (!value.isValid()) {
        m_edit->setDateTime(nullStandIn());
    } else if (value.typeId() == QMetaType::QDate) {
        // A QDate becomes midnight of that day because the edit holds date-times.
        m_edit->setDateTime(QDateTime(value.toDate(), QTime(0, 0)));
    } else {
        m_edit->setDateTime(value.toDateTime());
    }
}

QString DateEditor::text() const
{
    return isNull() ? QString() : m_edit->text();
}

void DateEditor::setReadOnly(bool on)
{
    m_readOnly = on;
    m_edit->setReadOnly(on);
}

} // namespace kt::widgets
