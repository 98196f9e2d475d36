/*
 * Turns an ExportTable into a tab-separated text, XML or HTML file. Each writer builds the whole
 * file in memory and then hands it to saveAll, so the target is written in one step. kindName
 * gives the same row-kind names to the XML kind attribute and to the HTML row classes, which the
 * HTML style rules match. Group rows stand apart from data rows by indentation in text, by a level
 * attribute in XML, and by a single padded cell spanning the row in HTML.
 */
#include "platform/widgets/exportwriters.h"

#include <QSaveFile>
#include <QXmlStreamWriter>

namespace kt::widgets {

namespace {

using Kind = ExportTable::Row::Kind;

// QSaveFile writes to a temporary file and replaces the target only on commit. A failed open, a
// short write or a failed commit therefore leaves any existing file as it was, and the reason
// comes from the save file's error text.
bool saveAll(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// The names double as HTML class names, so they must stay in step with the style rules in
// writeHtml.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Data: return QStringLiteral("data");
    case Kind::Group: return QStringLiteral("group");
    case Kind::GroupFooter: return QStringLiteral("groupfooter");
    case Kind::Footer: return QStringLiteral("footer");
    }
    return QString();
}

QString oneLine(QString text)
{
    // Tabs and line breaks would split a text cell.
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

bool writeText(const ExportTable &table, const QString &path, QString *error)
{
    QStringList lines;
    QStringList header;
    for (const QString &h : table.headers)
        header.append(oneLine(h));
    lines.append(header.join(QLatin1Char('\t')));
    for (const ExportTable::Row &row : table.rows) {
        QStringList cells;
        for (const QString &c : row.cells)
            cells.append(oneLine(c));
        // Only group rows are indented, by two spaces per level: a level 2 group "Paris" becomes "
        // Paris".
        if (row.kind == Kind::Group && !cells.isEmpty())
            cells[0] = QString(row.level * 2, QLatin1Char(' ')) + cells[0];
        lines.append(cells.join(QLatin1Char('\t')));
    }
    // Every line, the last one included, ends in CR LF, and the whole text is encoded as UTF-8.
    return saveAll(path, (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(), error);
}

bool writeXml(const ExportTable &table, const QString &path, QString *error)
{
    QByteArray bytes;
    // The stream writer writes UTF-8 into the byte array, which saveAll then writes unchanged.
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("table"));
    if (!table.title.isEmpty())
        xml.writeAttribute(QStringLiteral("title"), table.title);
    xml.writeStartElement(QStringLiteral("columns"));
    for (const QString &h : table.headers)
        xml.writeTextElement(QStringLiteral("column"), h);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (const ExportTable::Row &row : table.rows) {
        xml.writeStartElement(QStringLiteral("row"));
        xml.writeAttribute(QStringLiteral("kind"), kindName(row.kind));
        // The level attribute appears only on nested rows; a row without one is at level 0.
        if (row.level > 0)
            xml.writeAttribute(QStringLiteral("level"), QString::number(row.level));
        for (const QString &c : row.cells)
            xml.writeTextElement(QStringLiteral("cell"), c);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return saveAll(path, bytes, error);
}

bool writeHtml(const ExportTable &table, const QString &path, QString *error)
{
    QString html;
    // The title, headers and cells are all HTML-escaped, so markup characters in the data show as
    // text.
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
                .arg(table.title.toHtmlEscaped());
    html += QStringLiteral("<style>table{border-collapse:collapse}td,th{border:1px solid #999;padding:2px 6px}"
                           "th{background:#eee}.group{background:#e8eef7;font-weight:bold}"
                           ".footer,.groupfooter{background:#f3f3f3}.num{text-align:right}</style>\n</head>\n<body>\n<table>\n<tr>");
    for (const QString &h : table.headers)
        html += QStringLiteral("<th>%1</th>").arg(h.toHtmlEscaped());
    html += QStringLiteral("</tr>\n");
    const int width = int(table.headers.size());
    for (const ExportTable::Row &row : table.rows) {
        html += QStringLiteral("<tr class=\"%1\">").arg(kindName(row.kind));
        // A group row has its text only in the first cell. Here it becomes one cell spanning every
        // header column, padded 6 px plus 16 px per level (level 1: 22 px).
        if (row.kind == Kind::Group) {
            html += QStringLiteral("<td colspan=\"%1\" style=\"padding-left:%2px\">%3</td>")
                        .arg(width)
                        .arg(6 + row.level * 16)
                        .arg(row.cells.value(0).toHtmlEscaped());
        } else {
            for (int c = 0; c < row.cells.size(); ++c) {
                // Columns past the end of numeric count as text. Numeric ones get the num class,
                // which the style rules right-align.
                const bool number = c < int(table.numeric.size()) && table.numeric[size_t(c)];
                html += number ? QStringLiteral("<td class=\"num\">%1</td>").arg(row.cells.at(c).toHtmlEscaped())
                               : QStringLiteral("<td>%1</td>").arg(row.cells.at(c).toHtmlEscaped());
            }
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return saveAll(path, html.toUtf8(), error);
}

} // namespace kt::widgets
