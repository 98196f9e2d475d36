#include "client/data/preparesql.h"
#include "client/data/postgresqldialect.h"
#include "client/foundation/session.h"
#include "client/foundation/textutils.h"
#include "common/contracts/viduvazir.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace kt::data {

using foundation::Session;

QStringList FirebirdCaptionAliases;

const QStringList &firebirdCaptions()
{
    static const QStringList captions = {
        QStringLiteral("公司名称"), QStringLiteral("地址信息"), QStringLiteral("项目行数"), QStringLiteral("单价小数位"),
        QStringLiteral("金额小数位"), QStringLiteral("单重小数位"), QStringLiteral("总重小数位"), QStringLiteral("创建人"),
        QStringLiteral("创建时间"), QStringLiteral("最后修改人"), QStringLiteral("修改时间"), QStringLiteral("审核人"),
        QStringLiteral("审核时间"), QStringLiteral("当前员工"), QStringLiteral("收货单位"),
    };
    return captions;
}

namespace {

// substring(x,a,b) → substring(x FROM a FOR b), keeping the blanks of the input.
QString rewriteSubstrings(QString text)
{
    static const QString word = QStringLiteral("substring");
    static const QString marker = QStringLiteral("[#####$$$$$]");
    qsizetype c;
    while ((c = text.indexOf(word)) >= 0) {
        const qsizetype f = text.indexOf(QLatin1Char(','), c);
        const qsizetype e = f < 0 ? -1 : text.indexOf(QLatin1Char(','), f + 1);
        if (f < 0 || e < 0) {
            // Without two commas there is nothing to rewrite; leave the word
            // as it is (behind the marker, so the loop moves on).
            text = text.left(c) + marker + text.mid(c + word.size());
            continue;
        }
        text = text.left(c) + marker + text.mid(c + word.size(), f - c - word.size()) + QStringLiteral(" FROM ")
               + text.mid(f + 1, e - f - 1) + QStringLiteral(" FOR ") + text.mid(e + 1);
    }
    text.replace(marker, word);
    return text;
}

// In web mode a table that stands between blanks, or before the closing
// carriage return, becomes its enterprise's table function.
QString useTableFunctions(QString text)
{
    const QString number = QString::number(Session.enterprise_number);
    for (const QString &function : std::as_const(Session.web_functions)) {
        const QString table = function.mid(3);
        text = foundation::ReplaceAllIgnoreCase(text, QLatin1Char(' ') + table + QLatin1Char(' '),
                                                QLatin1Char(' ') + function + QLatin1Char('(') + number + QStringLiteral(") "));
        text = foundation::ReplaceAllIgnoreCase(text, QLatin1Char(' ') + table + QLatin1Char('\r'),
                                                QLatin1Char(' ') + function + QLatin1Char('(') + number + QStringLiteral(")\r"));
    }
    return text;
}

// Replaces a word of the SQL text outside its string literals: a value the
// user typed (a sign-in name, an e-mail address) stays exactly as typed.
QString replaceOutsideLiterals(const QString &text, const QString &from, const QString &to)
{
    if (!text.contains(from))
        return text;
    // Split at the quotes: the even parts are SQL, the odd parts literal text
    // (a doubled quote inside a literal makes an empty SQL part, which is harmless).
    QStringList parts = text.split(QLatin1Char('\''));
    for (qsizetype i = 0; i < parts.size(); i += 2)
        parts[i].replace(from, to);
    return parts.join(QLatin1Char('\''));
}

} // namespace

QString PrepareSql(int dialect, const QString &sqlText, bool noRewrite)
{
    QString text = sqlText;
    text.replace(QStringLiteral("[company_number]"), QString::number(Session.company_number));
    text.replace(QStringLiteral("[role_number]"), Session.role_number);
    text.replace(QStringLiteral("[employee_number]"), QString::number(Session.employee_number));

    if (dialect == foundation::ConnectType::Firebird) {
        if (Session.xb_web && !noRewrite) {
            text = useTableFunctions(text + QLatin1Char('\r'));
            text.chop(1);
        }
        if (text.contains(QStringLiteral("substring")))
            text = rewriteSubstrings(text);
        // Firebird has no schemas: "dbo." only kept a table from its table function above.
        static const char16_t *const words[][2] = {
            {u"dbo.", u""},
            {u"rtrim", u"trim"},          {u"len(", u"CHAR_LENGTH("},  {u"ltrim", u"trim"},
            {u"nvarchar)", u"varchar(100))"}, {u"as int)", u"AS INTEGER)"}, {u" top ", u" first "},
            {u"getdate()", u"CURRENT_TIMESTAMP"},
        };
        for (const auto &r : words)
            text = replaceOutsideLiterals(text, QString::fromUtf16(r[0]), QString::fromUtf16(r[1]));
        // Text joined with "+" next to a literal; the quotes themselves stay where they are.
        text.replace(QStringLiteral("+'"), QStringLiteral("||'"));
        text.replace(QStringLiteral("'+"), QStringLiteral("'||"));
        for (int i = 0; i < FirebirdCaptionAliases.size(); ++i)
            text.replace(FirebirdCaptionAliases.at(i), QStringLiteral("FF%1").arg(i));
        return text;
    }
    if (dialect == int(contracts::SqlDialect::PostgreSql))
        return toPostgreSql(text, Session.xb_web && !noRewrite ? Session.web_functions : QStringList(), Session.enterprise_number);

    text.replace(QStringLiteral("||"), QStringLiteral("+"));
    text += QLatin1Char('\r');
    if (Session.xb_web && !noRewrite)
        text = useTableFunctions(text);
    return text;
}

} // namespace kt::data
