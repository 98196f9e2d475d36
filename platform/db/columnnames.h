#pragma once

// Private to platform/db: result columns of one name (a.*, b.x) are all kept;
// the second "A" becomes "A_1", whatever the engine.

#include <QSet>
#include <QString>

namespace kt::db {

class ColumnNamer {
public:
    QString unique(const QString &name)
    {
        QString candidate = name;
        for (int n = 1; m_seen.contains(candidate.toCaseFolded()); ++n)
            candidate = name + QStringLiteral("_%1").arg(n);
        m_seen.insert(candidate.toCaseFolded());
        return candidate;
    }

private:
    QSet<QString> m_seen;
};

} // namespace kt::db
