/*
 * Test double for FormulaHost: it records every window call, message and failure in public fields
 * and answers with values the test sets beforehand.
 */
#pragma once

#include "client/formula/formulahost.h"

#include <QStringList>
#include <functional>
#include <vector>

// A document window stand-in that records what the library asks of it.
struct FakeFormulaHost final : kt::formula::FormulaHost {
    struct Call {
        QString name;
        QVariantList args;
    };
    std::vector<Call> calls;
    QVariant answer;
    // When set, answers the window functions instead of `answer`.
    std::function<QVariant(const QString &upperName, std::span<const QVariant> args)> onCall;
    QStringList messages;     // "caption|text|flags"
    int button = 1;
    QStringList failures;     // "prefix|error"
    QDateTime now = QDateTime(QDate(2013, 5, 7), QTime(14, 3, 9, 125));

    QVariant callWindowFunction(const QString &upperName, std::span<const QVariant> args) override
    {
        calls.push_back({upperName, QVariantList(args.begin(), args.end())});
        // onCall, when set, takes precedence over answer, which lets a test re-enter the evaluator
        // from inside a window call.
        return onCall ? onCall(upperName, args) : answer;
    }
    int showMessage(const QString &text, const QString &caption, int flags) override
    {
        // The record format is caption|text|flags, so an empty caption gives a leading '|'.
        messages << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(flags);
        // Every message returns the same preset button.
        return button;
    }
    QDateTime serverTime() override { return now; }
    void formulaFailed(const QString &prefix, const QString &errorText) override
    {
        failures << prefix + QLatin1Char('|') + errorText;
    }
};
