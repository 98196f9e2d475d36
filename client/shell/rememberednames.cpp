/*
 * Remembers sign-in names in a fixed number of slots, each with a usage counter and an encrypted
 * password, and loads and stores them as numbered ini sections. The slots are kept in ascending
 * counter order, so the most used name sits last, and dropDown lists them from the end. signedIn
 * sets the counter of the name just used to kFreshCount and lowers every other counter by one; a
 * new name evicts slot 0. write drops names whose counter is zero or less.
 */
#include "client/shell/rememberednames.h"
#include "common/cipher/passwordcipher.h"

#include <utility>

namespace kt::shell {

RememberedNames RememberedNames::read(const ini::IniFile &logIni)
{
    RememberedNames r;
    // A missing section gives an empty name, count 0 and no password.
    for (int i = 0; i < kSlots; ++i) {
        const QString section = QString::number(i);
        r.m_names[size_t(i)] = logIni.readString(section, QStringLiteral("name"));
        r.m_counts[size_t(i)] = logIni.readInteger(section, QStringLiteral("count"), 0);
        r.m_passwords[size_t(i)] = logIni.readString(section, QStringLiteral("passwd"));
    }
    r.sort();
    return r;
}

void RememberedNames::sort()
{
    // A bubble sort: equal counters keep their order.
    for (int pass = 0; pass < kSlots - 1; ++pass) {
        for (int j = 0; j < kSlots - 1 - pass; ++j) {
            // The strict comparison never swaps equal counters.
            if (m_counts[size_t(j)] > m_counts[size_t(j + 1)]) {
                std::swap(m_counts[size_t(j)], m_counts[size_t(j + 1)]);
                std::swap(m_names[size_t(j)], m_names[size_t(j + 1)]);
                std::swap(m_passwords[size_t(j)], m_passwords[size_t(j + 1)]);
            }
        }
    }
}

// Returns the names with the highest counter first and skips empty slots.
QStringList RememberedNames::dropDown() const
{
    QStringList names;
    for (int i = kSlots - 1; i >= 0; --i)
        if (!m_names[size_t(i)].isEmpty())
            names << m_names[size_t(i)];
    return names;
}

// The name is trimmed and matched exactly. A password that fails to decrypt gives an empty string
// instead of an error.
QString RememberedNames::passwordFor(const QString &name) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return {};
    for (int i = 0; i < kSlots; ++i) {
        if (m_names[size_t(i)] == wanted && !m_passwords[size_t(i)].isEmpty()) {
            try {
                return cipher::Decrypt(m_passwords[size_t(i)], cipher::storedPasswordKey());
            } catch (const cipher::ConversionError &) {
                return {};
            }
        }
    }
    return {};
}

void RememberedNames::signedIn(const QString &name, const QString &password, bool rememberPassword)
{
    // When the password is not remembered, the stored value is empty, which erases any password
    // saved earlier for that name.
    const QString stored = rememberPassword ? cipher::Encrypt(password, cipher::storedPasswordKey()) : QString();
    bool found = false;
    for (int j = 0; j < kSlots; ++j) {
        if (m_names[size_t(j)] != name) {
            // Every other slot, empty ones included, loses one count, so names that go unused age
            // toward removal by write.
            m_counts[size_t(j)] -= 1;
        } else {
            found = true;
            m_counts[size_t(j)] = kFreshCount;
            m_passwords[size_t(j)] = stored;
        }
    }
    if (found) {
        // The slot's counter changed, so the order is rebuilt.
        sort();
        return;
    }
    // A new name shifts every slot down one place, dropping slot 0 (the lowest counter), and takes
    // the last slot.
    for (int j = 0; j < kSlots - 1; ++j) {
        m_names[size_t(j)] = m_names[size_t(j + 1)];
        m_counts[size_t(j)] = m_counts[size_t(j + 1)];
        m_passwords[size_t(j)] = m_passwords[size_t(j + 1)];
    }
    m_names[kSlots - 1] = name;
    m_counts[kSlots - 1] = kFreshCount;
    m_passwords[kSlots - 1] = stored;
}

void RememberedNames::write(ini::IniFile &logIni) const
{
    // Every existing section is erased first, so slots that are no longer written do not survive
    // from an earlier file.
    for (const QString &section : logIni.sections())
        logIni.eraseSection(section);
    for (int i = kSlots - 1; i >= 0; --i) {
        if (m_names[size_t(i)].isEmpty() || m_counts[size_t(i)] <= 0)
            continue;
        // Numbering is reversed, so the last slot (the highest counter) becomes section "0". read
        // then sorts to restore the ascending order.
        const QString section = QString::number(kSlots - 1 - i);
        logIni.writeString(section, QStringLiteral("name"), m_names[size_t(i)]);
        logIni.writeInteger(section, QStringLiteral("count"), m_counts[size_t(i)]);
        if (!m_passwords[size_t(i)].isEmpty())
            logIni.writeString(section, QStringLiteral("passwd"), m_passwords[size_t(i)]);
    }
}

} // namespace kt::shell
