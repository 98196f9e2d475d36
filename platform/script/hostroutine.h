#pragma once

#include "platform/script/types.h"
#include "platform/script/variant.h"

#include <QVariant>
#include <functional>
#include <span>
#include <vector>

namespace kt::script {

// The one callback a host answers its registered routines with: the routine's
// upper-case name and its arguments in declaration order, defaults filled in.
// To fail the script, throw kt::script::RuntimeError (any std::exception is
// reported as a run-time error too).
using HostFunction = std::function<QVariant(const QString &upperName, std::span<const QVariant> args)>;

struct HostParam {
    QString name;
    Type type;
    bool hasDefault = false;
    Variant defaultValue;
};

// A routine read from its declaration text.
struct HostRoutine {
    QString name;        // upper case
    QString spelling;    // as declared
    std::vector<HostParam> params;
    Type result;         // Void for a procedure
    HostFunction callback;

    qsizetype requiredCount() const
    {
        qsizetype n = 0;
        for (const HostParam &p : params)
            if (!p.hasDefault)
                n = &p - params.data() + 1;
        return n;
    }
};

} // namespace kt::script
