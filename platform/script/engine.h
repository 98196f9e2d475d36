#pragma once

#include "platform/script/hostroutine.h"
#include "platform/script/scripterror.h"

#include <QDateTime>
#include <QVariant>
#include <memory>

// An interpreter for the PascalScript dialect: compile a script once, run it
// as often as needed. The host registers routines by their declaration
// text, variables and constants; compile and run-time errors are reported
// through error() with line and column and never escape to the host.
namespace kt::script {

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Registers a routine declared like "function XCeil(d:double):double".
    // Every registered routine is answered by `callback`. Returns false (and
    // sets error()) when the declaration cannot be read.
    bool addFunction(const QString &declaration, HostFunction callback);
    // A Variant variable visible to scripts under `name`; it keeps its value
    // between runs until the host sets it.
    void addVariable(const QString &name, const QVariant &initial = QVariant());
    void addConstant(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;
    void setVariable(const QString &name, const QVariant &value);

    void setOutput(std::function<void(const QString &)> write);          // Write / WriteLn
    void setMessageHandler(std::function<void(const QString &)> show);   // ShowMessage
    void setClock(std::function<QDateTime()> clock);                     // Now / Date / Time

    // Loop turns and calls a run may take before it is stopped (0: no
    // limit), and how deeply calls may nest.
    void setStepLimit(qint64 steps);
    void setMaxCallDepth(int depth);
    static constexpr qint64 kDefaultStepLimit = 100'000'000;

    // A text containing the marker {#replace_all_return#} is read as one
    // line: its line breaks become blanks (so that a quoted text may run
    // over several lines).
    bool compile(const QString &source);
    bool isCompiled() const;
    bool run();
    bool execute(const QString &source) { return compile(source) && run(); }
    const Error &error() const;

    // Forgets the script and everything registered, for an engine that is
    // loaded anew for each evaluation.
    void clear();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

inline constexpr char16_t kReplaceAllReturnMarker[] = u"{#replace_all_return#}";

} // namespace kt::script
