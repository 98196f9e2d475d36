#include "platform/excel/childprocess.h"

#include <QDeadlineTimer>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kt::excel {

namespace {

// The child's side: the work's answer down the pipe, then _exit, so that
// nothing of the parent (atexit handlers, static objects, buffered output)
// runs a second time.
[[noreturn]] void runChild(const std::function<QByteArray()> &work, int out)
{
    // A fault ends the child as it ends any program, not through the
    // handlers it inherited (crash reports, dumps) that speak for the parent.
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(fault, SIG_DFL);
    int code = 0;
    try {
        const QByteArray answer = work();
        for (qsizetype done = 0; done < answer.size();) {
            const ssize_t n = ::write(out, answer.constData() + done, size_t(answer.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                code = 1;
                break;
            }
            done += n;
        }
    } catch (...) {
        code = 2;
    }
    _exit(code);
}

void closeNoInterrupt(int fd)
{
    ::close(fd); // not retried on EINTR: on Linux the descriptor is gone either way
}

pid_t waitNoInterrupt(pid_t child, int *status)
{
    pid_t r;
    do
        r = ::waitpid(child, status, 0);
    while (r < 0 && errno == EINTR);
    return r;
}

} // namespace

std::optional<QByteArray> runInChildProcess(const std::function<QByteArray()> &work, const ChildLimits &limits)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        closeNoInterrupt(fds[0]);
        closeNoInterrupt(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        closeNoInterrupt(fds[0]);
        runChild(work, fds[1]);
    }
    closeNoInterrupt(fds[1]);

    QByteArray answer;
    bool complete = false;
    const QDeadlineTimer deadline(limits.timeoutMs);
    char buffer[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break; // the time is up, or poll failed
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        if (answer.size() + n > limits.maxAnswerBytes)
            break;
        answer.append(buffer, n);
    }
    closeNoInterrupt(fds[0]);
    if (!complete)
        ::kill(child, SIGKILL);
    int status = 0;
    if (waitNoInterrupt(child, &status) != child || !complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

} // namespace kt::excel
