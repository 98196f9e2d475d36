/*
 * Holds the process-wide file dialogs behind the FileDialogs entries and turns the classic
 * "Name|pattern|…" filters into Qt's ";;" form. The real entries are built once, on the first call
 * to fileDialogs(). Replacing a member of the returned object changes what every later caller
 * gets.
 */
#include "client/document/filedialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace kt::document {

QString qtFileFilter(const QString &classic)
{
    // Only the names (even-indexed parts) are kept, since Qt reads the pattern from the name
    // itself; a trailing name without a pattern is dropped, so "A|*.a|B" gives "A".
    const QStringList parts = classic.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i];
    return filters.join(QStringLiteral(";;"));
}

QString filterForFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QStringLiteral("所有文件 (*.*)|*.*") : QStringLiteral("%1 (*.%1)|*.%1").arg(suffix);
}

FileDialogs &fileDialogs()
{
    static FileDialogs dialogs{
        [](QWidget *parent, const QString &filter) { return QFileDialog::getOpenFileName(parent, QString(), QString(), qtFileFilter(filter)); },
        [](QWidget *parent, const QString &defaultName, const QString &filter, int *chosenFilter) {
            const QString qtFilter = qtFileFilter(filter);
            QString selected;
            // The dialog asks no overwrite question; an existing file is simply chosen.
            const QString path = QFileDialog::getSaveFileName(parent, QString(), defaultName, qtFilter, &selected,
                                                              QFileDialog::DontConfirmOverwrite);
            if (chosenFilter)
                *chosenFilter = int(qtFilter.split(QStringLiteral(";;")).indexOf(selected)) + 1;
            return path;
        },
        [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); },
    };
    return dialogs;
}

} // namespace kt::document
