/*
 * Implements Format by walking the pattern and copying literal characters. At each '%' it parses
 * an optional "n:" argument index, "-", a width and a ".precision", either of which may be "*"
 * taken from the next argument. It then renders one argument by its specifier letter and pads it
 * to the width. The cursor next advances past each argument used, and an index moves it, so later
 * specifiers continue from there. Number text comes from the dataset value codec.
 */
#include "platform/script/formatting.h"

#include "platform/dataset/valuecodec.h"

#include "platform/script/scripterror.h"
#include "platform/script/variant.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace kt::script {

using dataset::codec::fixedDecimals;
using dataset::codec::floatToText;
using dataset::codec::groupThousands;

QString formatText(const QString &pattern, std::span<const Variant> args)
{
    QString out;
    size_t next = 0;
    const int n = int(pattern.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%')) {
            out += c;
            continue;
        }
        if (i + 1 < n && pattern.at(i + 1) == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int j = i + 1;
        bool left = false;
        int width = -1, precision = -1;
        // Gives -1 when no digits follow. A "*" consumes an argument through toInt, so "%*d" with
        // (5, 42) gives width 5 and "   42".
        auto readNumber = [&](int &target) {
            if (j < n && pattern.at(j) == QLatin1Char('*')) {
                if (next >= args.size())
                    throw RuntimeError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
                target = int(args[next++].toInt());
                ++j;
                return;
            }
            int v = -1;
            while (j < n && pattern.at(j).isDigit())
                v = (v < 0 ? 0 : v * 10) + pattern.at(j++).digitValue();
            target = v;
        };
        // An index "n:" picks the argument.
        {
            // Digits count as an index only when a ':' follows; otherwise j is left alone so they
            // are read again as the width. The index is zero-based: "%1:s" with (a, b) renders b.
            int k = j, v = 0;
            bool digits = false;
            while (k < n && pattern.at(k).isDigit())
                v = v * 10 + pattern.at(k++).digitValue(), digits = true;
            if (digits && k < n && pattern.at(k) == QLatin1Char(':')) {
                next = size_t(v);
                j = k + 1;
            }
        }
        if (j < n && pattern.at(j) == QLatin1Char('-'))
            left = true, ++j;
        readNumber(width);
        if (j < n && pattern.at(j) == QLatin1Char('.')) {
            ++j;
            readNumber(precision);
            // A bare "." as in "%.f" means precision 0.
            if (precision < 0)
                precision = 0;
        }
        // The pattern ended inside the specifier or no argument is left.
        if (j >= n || next >= args.size())
            throw RuntimeError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
        const QChar kind = pattern.at(j).toLower();
        const Variant &arg = args[next++];
        const bool numeric = arg.isNumeric();
        // The lambda always throws; its QString return type only lets it stand where a value is
        // expected.
        auto mismatch = [&]() -> QString {
            throw RuntimeError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(pattern));
        };
        QString piece;
        switch (kind.unicode()) {
        case 'd':
        case 'u': {
            if (arg.type() != Variant::Type::Int)
                mismatch();
            qint64 v = arg.toInt();
            // 'u' keeps the low 32 bits, so -1 prints as 4294967295.
            piece = QString::number(kind == QLatin1Char('u') ? qint64(quint32(v)) : v);
            // Zeros go between the sign and the digits: "%.4d" of -7 gives "-0007".
            if (precision > 0) {
                const bool neg = piece.startsWith(QLatin1Char('-'));
                QString digits = neg ? piece.mid(1) : piece;
                piece = (neg ? QStringLiteral("-") : QString()) + digits.rightJustified(precision, QLatin1Char('0'));
            }
            break;
        }
        case 'x':
            if (arg.type() != Variant::Type::Int)
                mismatch();
            // A negative value shows its 64-bit two's complement: -1 gives FFFFFFFFFFFFFFFF.
            piece = QString::number(quint64(arg.toInt()), 16).toUpper();
            if (precision > 0)
                piece = piece.rightJustified(precision, QLatin1Char('0'));
            break;
        case 's':
            piece = arg.toDisplayString();
            // For text the precision truncates rather than pads.
            if (precision >= 0)
                piece = piece.left(precision);
            break;
        case 'f':
        case 'n':
        case 'm': {
            if (!numeric)
                mismatch();
            // The default is 2 decimals. 'n' and 'm' then group only the integer part, with the
            // sign kept outside the grouping.
            piece = fixedDecimals(arg.toFloat(), precision < 0 ? 2 : precision);
            if (kind != QLatin1Char('f')) {
                const bool neg = piece.startsWith(QLatin1Char('-'));
                QString body = neg ? piece.mid(1) : piece;
                QString intPart = body.section(QLatin1Char('.'), 0, 0);
                QString frac = body.contains(QLatin1Char('.')) ? QLatin1Char('.') + body.section(QLatin1Char('.'), 1) : QString();
                piece = (neg ? QStringLiteral("-") : QString()) + groupThousands(intPart) + frac;
            }
            break;
        }
        case 'e': {
            if (!numeric)
                mismatch();
            char buffer[128];
            // The precision counts significant digits, so one fewer goes after the point; the
            // default is 15 and the minimum 0. "%.3e" of 1234 gives "1.23E+03" here, and the
            // exponent after "E+" is then padded to "1.23E+003".
            std::snprintf(buffer, sizeof buffer, "%.*E", (precision < 0 ? 15 : precision) - 1 < 0 ? 0 : (precision < 0 ? 15 : precision) - 1, arg.toFloat());
            QString t = QString::fromLatin1(buffer);
            // Delphi writes at least three exponent digits: 1.0E+003.
            const qsizetype e = t.indexOf(QLatin1Char('E'));
            QString exp = t.mid(e + 2);
            piece = t.left(e + 2) + exp.rightJustified(3, QLatin1Char('0'));
            break;
        }
        case 'g':
            if (!numeric)
                mismatch();
            piece = floatToText(arg.toFloat());
            break;
        case 'p':
            piece = QString::number(quint64(arg.toInt()), 16).toUpper().rightJustified(16, QLatin1Char('0'));
            break;
        default:
            mismatch();
        }
        // The width only pads and never cuts a longer piece.
        if (width > piece.size())
            piece = left ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
        // j rests on the specifier letter, so the loop's ++i continues after it.
        i = j;
    }
    return out;
}


} // namespace kt::script
