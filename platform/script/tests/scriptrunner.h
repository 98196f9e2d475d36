/*
 * Gives each test a fresh Engine per call. runScript registers a host variable named result that
 * starts at 0 and gathers every piece of output text. It compiles the source, runs it only if
 * compiling succeeded, and copies back the error and the final value of result.
 */
#pragma once

#include "platform/script/engine.h"

#include <QString>
#include <QVariant>
#include <ostream>

// Readable test messages for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// Runs a script in a fresh engine with "result" and WriteLn captured.
struct ScriptRun {
    bool compiled = false;
    bool ran = false;
    QString output;
    QVariant result;
    kt::script::Error error;
};

inline ScriptRun runScript(const QString &source, qint64 stepLimit = kt::script::Engine::kDefaultStepLimit)
{
    ScriptRun r;
    kt::script::Engine engine;
    engine.setStepLimit(stepLimit);
    engine.addVariable(QStringLiteral("result"), 0);
    engine.setOutput([&r](const QString &text) { r.output += text; });
    r.compiled = engine.compile(source);
    // The && keeps run() from being called after a failed compile, so ran true always implies
    // compiled true.
    r.ran = r.compiled && engine.run();
    r.error = engine.error();
    r.result = engine.variable(QStringLiteral("result"));
    return r;
}
