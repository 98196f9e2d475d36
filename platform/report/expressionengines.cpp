/*
 * Builds and caches one script interpreter for each distinct expression of a report run. compile
 * looks the source text up in m_ids. On a miss it gets a fresh engine from newEngine, compiles the
 * text as an assignment to a hidden result variable and stores the engine at the next index of
 * m_engines. evaluate reruns that engine and reads the variable back. Every engine gets the same
 * host functions, report functions, variables and fixed clock, while per-row values are pulled
 * through the hooks at run time, so an id must come from compile before evaluate uses it.
 */
#include "platform/report/expressionengines.h"

#include "platform/report/expressiontext.h"
#include "platform/script/engine.h"

namespace kt::report {

namespace {

// Name of the variable each compiled expression assigns to; evaluate reads it back after a run.
const QString kResult = QStringLiteral("__Result");

} // namespace

ExpressionEngines::ExpressionEngines(ExpressionHooks hooks, const std::vector<ReportFunction> &functions,
                                     const QHash<QString, QVariant> &variables, const QDateTime &now)
    : m_hooks(std::move(hooks))
    , m_functions(functions)
    , m_variables(variables)
    , m_now(now)
{}

ExpressionEngines::~ExpressionEngines() = default;

std::unique_ptr<script::Engine> ExpressionEngines::newEngine(QString *error) const
{
    auto engine = std::make_unique<script::Engine>();
    // The lambdas hold a reference to the member m_hooks, so an engine works only while this
    // object lives; keeping the engines in m_engines ties their lifetime to it.
    const ExpressionHooks &hooks = m_hooks;
    // The declaration gives one Integer parameter, so the callback reads args[0] as the field
    // number the rewriter wrote into the script.
    engine->addFunction(QStringLiteral("function %1(n: Integer): Variant;").arg(QStringView(kFieldFunction)),
                        [&hooks](const QString &, std::span<const QVariant> args) { return hooks.field(args[0].toInt()); });
    engine->addFunction(QStringLiteral("function %1(n: Integer): Variant;").arg(QStringView(kTotalFunction)),
                        [&hooks](const QString &, std::span<const QVariant> args) { return hooks.total(args[0].toInt()); });
    engine->addFunction(QStringLiteral("function Page: Integer;"),
                        [&hooks](const QString &, std::span<const QVariant>) { return QVariant(hooks.page()); });
    engine->addFunction(QStringLiteral("function TotalPages: Integer;"),
                        [&hooks](const QString &, std::span<const QVariant>) { return QVariant(hooks.totalPages()); });
    engine->addFunction(QStringLiteral("function Line: Integer;"),
                        [&hooks](const QString &, std::span<const QVariant>) { return QVariant(hooks.line()); });
    for (const ReportFunction &function : m_functions) {
        // call is copied into the lambda, so the engine's function does not refer back into
        // m_functions.
        const auto call = function.call;
        // A declaration the interpreter rejects spoils the whole engine: nullptr is returned and
        // compile reports -1 with a message naming the trimmed declaration.
        if (!engine->addFunction(function.declaration, [call](const QString &, std::span<const QVariant> args) { return call(args); })) {
            if (error)
                *error = QStringLiteral("报表函数的声明 %1 有错误：%2").arg(function.declaration.trimmed(), engine->error().message);
            return nullptr;
        }
    }
    // Host variables are added first, then the result variable with no initial value.
    for (auto it = m_variables.cbegin(); it != m_variables.cend(); ++it)
        engine->addVariable(it.key(), it.value());
    engine->addVariable(kResult);
    const QDateTime now = m_now;
    // Every run of every engine sees this same moment, so Date and Time do not change between rows
    // or pages.
    engine->setClock([now] { return now; });
    // Script messages and output are discarded.
    engine->setMessageHandler([](const QString &) {});
    engine->setOutput([](const QString &) {});
    return engine;
}

int ExpressionEngines::compile(const QString &script, QString *error)
{
    // The cache is keyed by exact source text: the same script gets the same id and no new engine,
    // but texts that differ only in spacing get separate engines.
    if (const auto it = m_ids.constFind(script); it != m_ids.constEnd())
        return it.value();
    auto engine = newEngine(error);
    if (!engine)
        return -1;
    // The expression becomes one statement, e.g. "Page + 1" is compiled as "__Result := Page +
    // 1;". A failed compile adds nothing to m_ids, so the same script is compiled again when asked
    // next time.
    if (!engine->compile(kResult + QStringLiteral(" := ") + script + QLatin1Char(';'))) {
        if (error)
            *error = engine->error().message;
        return -1;
    }
    // Ids are indices into m_engines, starting at 0 and growing by one for each newly compiled
    // script.
    const int id = int(m_engines.size());
    m_engines.push_back(std::move(engine));
    m_ids.insert(script, id);
    return id;
}

bool ExpressionEngines::evaluate(int id, QVariant *value, QString *error)
{
    // id must be a value returned by compile on this object, not -1.
    script::Engine &engine = *m_engines[size_t(id)];
    if (!engine.run()) {
        if (error)
            *error = engine.error().message;
        return false;
    }
    *value = engine.variable(kResult);
    return true;
}

} // namespace kt::report
