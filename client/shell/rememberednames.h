#pragma once

#include "platform/ini/inifile.h"

#include <array>

namespace kt::shell {

// The ten remembered sign-in names of log.ini with their use counters and
// (optionally) their encrypted passwords. Slots are kept sorted by counter,
// least used first; section "0" of the file holds the most used name.
class RememberedNames {
public:
    static constexpr int kSlots = 10;
    static constexpr int kFreshCount = 20;

    static RememberedNames read(const ini::IniFile &logIni);
    void write(ini::IniFile &logIni) const; // replaces the file's content

    // Names for the drop-down, most used first.
    QStringList dropDown() const;
    // The remembered password of a name in clear, or a null string.
    QString passwordFor(const QString &name) const;
    // A successful sign-in: the name's counter becomes 20, every other one
    // drops by 1; a new name takes the place of the least used slot.
    void signedIn(const QString &name, const QString &password, bool rememberPassword);

    const std::array<QString, kSlots> &names() const { return m_names; }
    const std::array<int, kSlots> &counts() const { return m_counts; }

private:
    void sort();

    std::array<QString, kSlots> m_names;
    std::array<int, kSlots> m_counts{};
    std::array<QString, kSlots> m_passwords; // encrypted
};

} // namespace kt::shell
