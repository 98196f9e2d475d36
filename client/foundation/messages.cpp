#include "client/foundation/messages.h"

#include <cstdio>

namespace kt::foundation {

namespace {
MessagePresenter *g_presenter = nullptr;
HeldMessages *g_held = nullptr;
bool g_terminate = false;
void (*g_terminateHandler)() = nullptr;
} // namespace

int ConsoleMessagePresenter::showMessage(const QString &text, const QString &caption, int flags)
{
    const QByteArray line = (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    switch (flags & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    default: return IDOK;
    }
}

void setMessagePresenter(MessagePresenter *presenter)
{
    g_presenter = presenter;
}

// The refusing answer of a box: OK for a message, No or Cancel for a question.
static int refusingAnswer(int flags)
{
    switch (flags & 0xF) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
    }
}

// While messages are held, boxes and the SQL inspection are recorded, and
// every question is answered with its refusing answer.
class HeldPresenter : public MessagePresenter {
public:
    int showMessage(const QString &text, const QString &caption, int flags) override
    {
        if (g_held)
            g_held->m_texts << (caption.isEmpty() ? text : caption + QStringLiteral(": ") + text);
        return refusingAnswer(flags);
    }
    void inspectSql(const QString &sql) override
    {
        if (g_held)
            g_held->m_texts << sql;
    }
};

MessagePresenter &messagePresenter()
{
    static ConsoleMessagePresenter console;
    static HeldPresenter held;
    if (g_held)
        return held;
    return g_presenter ? *g_presenter : console;
}

HeldMessages::HeldMessages()
    : m_outer(g_held)
{
    g_held = this;
}

HeldMessages::~HeldMessages()
{
    g_held = m_outer;
}

int ShowMsg(const QString &text, const QString &caption, int flags) noexcept
{
    try {
        return messagePresenter().showMessage(text, caption, flags);
    } catch (...) {
        // A box that cannot be shown answers "no": nothing is done on its behalf.
        ConsoleMessagePresenter().showMessage(text, caption, MB_OK);
        return refusingAnswer(flags);
    }
}

void requestTerminate()
{
    g_terminate = true;
    if (g_terminateHandler)
        g_terminateHandler();
}

bool terminateRequested()
{
    return g_terminate;
}

void clearTerminateRequest()
{
    g_terminate = false;
}

void setTerminateHandler(void (*handler)())
{
    g_terminateHandler = handler;
}

} // namespace kt::foundation
