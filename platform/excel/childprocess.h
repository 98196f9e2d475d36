#pragma once

// Running work on untrusted input in a child process of its own. Whatever
// the input does to the code that reads it (a crash, a damaged heap, memory
// never freed, a loop without end) stays in the child; only the bytes the
// work returns come back. For libraries that cannot be trusted with damaged
// files and cannot be fixed from here.

#include <QByteArray>
#include <functional>
#include <optional>

namespace kt::excel {

struct ChildLimits {
    int timeoutMs = 120000;               // then the child is killed
    qsizetype maxAnswerBytes = 512 << 20; // a longer answer kills the child too
};

// Forks, runs work in the child and returns what it returned. nullopt when
// the child did not end normally (a signal, an exception out of work, the
// limits), or when no child could be started.
std::optional<QByteArray> runInChildProcess(const std::function<QByteArray()> &work, const ChildLimits &limits = {});

} // namespace kt::excel
