/*
 * Fills a one-column tree with what a report text can insert and hands that text out on
 * double-click or drag. Each leaf stores its insert text under kInsertRole. Group nodes have none
 * and are neither selectable nor draggable, so insertText gives them an empty text and both the
 * double-click handler and mimeData ignore them. fill rebuilds the tree from scratch: datasets
 * first, then functions by category, then the fixed variables.
 */
#include "platform/report/fieldlist.h"

#include "platform/report/designercanvas.h"

#include <QHeaderView>
#include <QMimeData>
#include <QRegularExpression>
#include <map>

namespace kt::report {

namespace {

// The data role holding the text an item inserts; insertText reads it back.
constexpr int kInsertRole = Qt::UserRole + 1;

QTreeWidgetItem *addItem(QTreeWidgetItem *parent, const QString &text, const QString &insert,
                         const QString &tip = {})
{
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, kInsertRole, insert);
    // Without a tip of its own, an item's tooltip is its insert text.
    item->setToolTip(0, tip.isEmpty() ? insert : tip);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only items that insert something can be dragged.
    if (!insert.isEmpty())
        flags |= Qt::ItemIsDragEnabled;
    item->setFlags(flags);
    return item;
}

// "function XCurrencyCN(n: real): String;" → the name and what is shown.
std::pair<QString, QString> functionName(const QString &declaration)
{
    // Captures the name and everything after it up to an optional final ';', e.g. "procedure
    // Beep;" gives "Beep" and "Beep".
    static const QRegularExpression head(QStringLiteral(R"(^\s*(?:function|procedure)\s+([A-Za-z_]\w*)\s*(.*?);?\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = head.match(declaration);
    if (!match.hasMatch())
        return {declaration.trimmed(), declaration.trimmed()};
    return {match.captured(1), match.captured(1) + match.captured(2)};
}

} // namespace

QString fieldExpression(const QString &dataset, const QString &field)
{
    // E.g. dataset head and field total give [<head."total">], the quoted form the expression
    // rewriter reads.
    return QStringLiteral("[<%1.\"%2\">]").arg(dataset, field);
}

FieldList::FieldList(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("field_tree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setRootIsDecorated(true);
    // Double-clicking a group node emits nothing because its insert text is empty.
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (const QString text = insertText(item); !text.isEmpty())
            emit insertRequested(text);
    });
}

void FieldList::fill(const std::vector<ReportDatasetPtr> &datasets, const std::vector<ReportFunction> &functions)
{
    // clear() removes every earlier item, so fill can be called again whenever datasets or
    // functions change.
    clear();
    for (const ReportDatasetPtr &dataset : datasets) {
        auto *node = new QTreeWidgetItem(this, {dataset->name()});
        node->setFlags(Qt::ItemIsEnabled);
        node->setToolTip(0, QStringLiteral("数据集 %1").arg(dataset->name()));
        for (const QString &field : dataset->fieldNames())
            addItem(node, field, fieldExpression(dataset->name(), field));
        node->setExpanded(true);
    }

    auto *functionsNode = new QTreeWidgetItem(this, {QStringLiteral("函数")});
    functionsNode->setFlags(Qt::ItemIsEnabled);
    // The map keeps one node per category, created in sorted order of names; functions keep their
    // given order within a category. Functions with an empty category go under 其他.
    std::map<QString, QTreeWidgetItem *> categories;
    for (const ReportFunction &function : functions) {
        const QString category = function.category.isEmpty() ? QStringLiteral("其他") : function.category;
        QTreeWidgetItem *&node = categories[category];
        if (!node) {
            node = new QTreeWidgetItem(functionsNode, {category});
            node->setFlags(Qt::ItemIsEnabled);
        }
        const auto [name, shown] = functionName(function.declaration);
        const QString tip = function.description.isEmpty() ? function.declaration
                                                           : function.description + QLatin1Char('\n') + function.declaration;
        // A function inserts a call with no arguments, e.g. "[Beep()]". Its tooltip shows the
        // description, if there is one, above the declaration.
        addItem(node, shown, QStringLiteral("[%1()]").arg(name), tip);
    }

    auto *variables = new QTreeWidgetItem(this, {QStringLiteral("变量")});
    variables->setFlags(Qt::ItemIsEnabled);
    const std::pair<const char *, const char *> known[] = {
        {"[Page#]", "页码"},
        {"[TotalPages#]", "总页数"},
        {"[Date]", "打印日期"},
        {"[Time]", "打印时间"},
        {"[Line]", "数据行在其带区中的行号"},
        {"第 [Page#] 页 共 [TotalPages#] 页", "页码和总页数"},
    };
    for (const auto &[text, tip] : known) {
        const QString insert = QString::fromUtf8(text);
        // Bracketed entries are shown without their outer brackets, e.g. "Page#". The combined
        // page line does not start with '[' and is shown as written.
        const QString shown = insert.startsWith(QLatin1Char('[')) ? insert.mid(1, insert.size() - 2) : insert;
        addItem(variables, shown, insert, QString::fromUtf8(tip) + QStringLiteral("：") + insert);
    }
    variables->setExpanded(true);
}

QString FieldList::insertText(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kInsertRole).toString() : QString();
}

QStringList FieldList::mimeTypes() const
{
    return {QLatin1String(DesignerCanvas::kTextMime)};
}

QMimeData *FieldList::mimeData(const QList<QTreeWidgetItem *> &items) const
{
    // Only the first of the items is carried. A group node, with no insert text, gives no drag
    // data.
    if (items.isEmpty() || insertText(items.first()).isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    const QString text = insertText(items.first());
    // The same text is stored under the designer canvas's own MIME type and as plain text.
    data->setData(QLatin1String(DesignerCanvas::kTextMime), text.toUtf8());
    data->setText(text);
    return data;
}

} // namespace kt::report
