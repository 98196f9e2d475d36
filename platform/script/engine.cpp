/*
 * Implements Engine over a private Impl holding the registered routines, variables and constants,
 * the last compiled program with its tokens and global frame, and the last error. Registration
 * fills the HostSymbols that the Compiler reads. compile tokenizes, parses and compiles into
 * program. run resets the globals and executes main under a Context carrying the step budget, call
 * depth and hooks. Exceptions from compile and run are caught and turned into an Error, so the
 * host sees only a bool and error().
 */
#include "platform/script/engine.h"

#include "platform/script/compiler.h"
#include "platform/script/declaration.h"
#include "platform/script/parser.h"

#include <deque>

namespace kt::script {

QString Error::toString() const
{
    // Produces "line:column: message", plus " near 'token'" when a near text is known.
    QString text = QStringLiteral("%1:%2: %3").arg(line).arg(column).arg(message);
    if (!near.isEmpty())
        text += QStringLiteral(" near '%1'").arg(near);
    return text;
}

struct Engine::Impl {
    // push_back on a deque keeps the addresses of existing elements, so the pointers stored in
    // symbols stay valid as more are registered; clear() empties maps and storage together.
    std::deque<HostRoutine> routines;          // stable addresses for compiled calls
    std::deque<Variant> variableStorage;
    HostSymbols symbols;
    Hooks hooks;
    qint64 stepLimit = kDefaultStepLimit;
    int maxDepth = 1000;

    std::unique_ptr<CompiledProgram> program;
    std::vector<Token> tokens;
    FrameStorage globals;
    Error error;

    // Hosts read the same variable after every run ("result"); remember the
    // last look-up so that this needs no upper-casing and no hashing.
    mutable QString lastVariableName;
    mutable Variant *lastVariable = nullptr;

    Variant *findVariable(const QString &name) const
    {
        // The comparison is exact, so the same name in another casing goes through the hash again
        // and replaces the remembered entry. Only a found variable is remembered.
        if (lastVariable && name == lastVariableName)
            return lastVariable;
        Variant *v = symbols.variables.value(name.toUpper());
        if (v) {
            lastVariableName = name;
            lastVariable = v;
        }
        return v;
    }

    QString nearText(SourcePos pos) const
    {
        // The token that starts at the position, or the last one before it.
        const Token *best = nullptr;
        // The tokens are walked in stored order and the walk stops at the first token past pos.
        // For example, with tokens at 3:5 and 3:12 and pos 3:10, the result is the token at 3:5.
        for (const Token &t : tokens) {
            if (t.pos.line > pos.line || (t.pos.line == pos.line && t.pos.column > pos.column))
                break;
            best = &t;
        }
        return best ? tokenDisplay(*best) : QString();
    }

    void setError(SourcePos pos, const QString &message, const QString &near)
    {
        // A given near text wins; otherwise one is looked up only when the position has a line,
        // since a zero line means no position.
        error = Error{pos.line, pos.column, message, near.isEmpty() && pos.line > 0 ? nearText(pos) : near};
    }
};

Engine::Engine() : d(std::make_unique<Impl>()) {}
Engine::~Engine() = default;

namespace {

// A shared engine registers the same library before every evaluation, so
// declarations read once are kept (per thread; those whose defaults name a
// constant are read each time, as the constant may differ).
HostRoutine readCachedDeclaration(const QString &text, const QHash<QString, Variant> &constants)
{
    // Being thread_local, the cache is keyed by the full text. After 4096 entries new declarations
    // are still read each time but no longer stored.
    thread_local QHash<QString, HostRoutine> cache;
    if (const auto it = cache.constFind(text); it != cache.constEnd())
        return it.value();
    bool usesConstants = false;
    HostRoutine r = readDeclaration(text, constants, &usesConstants);
    if (!usesConstants && cache.size() < 4096)
        cache.insert(text, r);
    return r;
}

} // namespace

bool Engine::addFunction(const QString &declaration, HostFunction callback)
{
    try {
        HostRoutine r = readCachedDeclaration(declaration, d->symbols.constants);
        // The callback is set on the returned copy, so cached entries carry none.
        r.callback = std::move(callback);
        d->routines.push_back(std::move(r));
        // A second routine with the same upper-case name replaces the first in the map, while the
        // old entry stays in the deque.
        d->symbols.routines.insert(d->routines.back().name, &d->routines.back());
        return true;
    } catch (const CompileError &e) {
        d->error = Error{e.pos.line, e.pos.column, QStringLiteral("In declaration \"%1\": %2").arg(declaration.trimmed(), e.message), e.near};
        return false;
    }
}

void Engine::addVariable(const QString &name, const QVariant &initial)
{
    const QString key = name.toUpper();
    // Re-adding a known name overwrites the value in place, keeping the address already held in
    // symbols.
    if (Variant *existing = d->symbols.variables.value(key)) {
        *existing = Variant::fromQVariant(initial);
        return;
    }
    d->variableStorage.push_back(Variant::fromQVariant(initial));
    d->symbols.variables.insert(key, &d->variableStorage.back());
}

void Engine::addConstant(const QString &name, const QVariant &value)
{
    d->symbols.constants.insert(name.toUpper(), Variant::fromQVariant(value));
}

QVariant Engine::variable(const QString &name) const
{
    const Variant *v = d->findVariable(name);
    return v ? v->toQVariant() : QVariant();
}

void Engine::setVariable(const QString &name, const QVariant &value)
{
    if (Variant *v = d->findVariable(name))
        *v = Variant::fromQVariant(value);
    else
        addVariable(name, value);
}

void Engine::setOutput(std::function<void(const QString &)> write) { d->hooks.output = std::move(write); }
void Engine::setMessageHandler(std::function<void(const QString &)> show) { d->hooks.showMessage = std::move(show); }
void Engine::setClock(std::function<QDateTime()> clock) { d->hooks.clock = std::move(clock); }
void Engine::setStepLimit(qint64 steps) { d->stepLimit = steps; }
void Engine::setMaxCallDepth(int depth) { d->maxDepth = depth; }

bool Engine::compile(const QString &source)
{
    // The old program is dropped first, so a failed compile leaves isCompiled() false.
    d->program.reset();
    d->error = Error();
    QString text = source;
    // "\r\n" is replaced before lone '\r' and '\n', so a CRLF becomes one blank, not two.
    if (text.contains(QStringView(kReplaceAllReturnMarker))) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    try {
        d->tokens = tokenize(text);
        const ast::Program tree = parseProgram(d->tokens);
        // The Compiler is a temporary; the returned CompiledProgram owns all the nodes.
        d->program = Compiler(d->symbols).compile(tree);
        return true;
    } catch (const CompileError &e) {
        d->setError(e.pos, e.message, e.near);
    } catch (const RuntimeError &e) {
        d->setError(e.pos, e.message, QString());
    } catch (const std::exception &e) {
        d->setError({}, QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what())), QString());
    }
    return false;
}

bool Engine::isCompiled() const { return d->program != nullptr; }

bool Engine::run()
{
    if (d->error.isSet())
        d->error = Error();
    if (!d->program) {
        d->error.message = QStringLiteral("No script compiled");
        return false;
    }
    // Script globals are rebuilt from the program's layout on every run, while host variables live
    // in variableStorage and keep their values.
    d->globals.reset(d->program->globals);
    Context ctx;
    ctx.globals = d->globals.frame();
    // A step limit of zero or less runs with the largest qint64 as the budget, in effect
    // unlimited.
    ctx.stepsLeft = d->stepLimit > 0 ? d->stepLimit : std::numeric_limits<qint64>::max();
    ctx.maxDepth = d->maxDepth;
    ctx.hooks = &d->hooks;
    try {
        d->program->main->exec(ctx);
        return true;
    } catch (const RuntimeError &e) {
        d->setError(e.pos, e.message, QString());
    } catch (const std::exception &e) {
        d->setError({}, QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what())), QString());
    }
    return false;
}

const Error &Engine::error() const { return d->error; }

void Engine::clear()
{
    d->program.reset();
    d->tokens.clear();
    d->globals = FrameStorage();
    d->symbols = HostSymbols();
    d->routines.clear();
    d->variableStorage.clear();
    d->lastVariable = nullptr;
    d->error = Error();
}

} // namespace kt::script
