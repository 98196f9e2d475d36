#include "database/starter.h"

#include "database/embeddedfiles.h"

namespace kt::schema {

QStringList starterStatements()
{
    return splitStatements(QString::fromUtf8(detail::embeddedFile(QStringLiteral("starter/minimal.sql"))));
}

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    const auto finish = [&] {
        if (const QString s = current.trimmed(); !s.isEmpty())
            statements << s;
        current.clear();
    };

    const qsizetype n = script.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        const QChar next = i + 1 < n ? script.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"') {
            // Quoted text runs to the next lone quote; a doubled quote stays inside it.
            qsizetype end = i + 1;
            while (end < n && !(script.at(end) == c && !(end + 1 < n && script.at(end + 1) == c)))
                end += script.at(end) == c ? 2 : 1;
            current += script.mid(i, end + 1 - i);
            i = end;
        } else if (c == u'-' && next == u'-') {
            const qsizetype end = script.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end - 1;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            current += QLatin1Char(' ');
        } else if (c == u';') {
            finish();
        } else {
            current += c;
        }
    }
    finish();
    return statements;
}

} // namespace kt::schema
