#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace kt::ini {

class IniError : public std::runtime_error {
public:
    explicit IniError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// An INI file with Windows semantics: sections and keys are found without
// regard to letter case (their spelling is kept when written), values are
// plain text (no splitting at commas, no escapes), blanks around keys and
// values are dropped, the first of two equal keys wins, lines starting with
// ';' are comments. Read and written as UTF-8 (a byte-order mark is accepted).
class IniFile {
public:
    IniFile() = default;
    // Reads the file; a missing file gives an empty one. Throws IniError when
    // the file exists but cannot be read.
    explicit IniFile(const QString &path);

    static IniFile fromText(const QString &text);
    QString toText() const;

    const QString &path() const { return m_path; }
    bool exists() const { return m_existed; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal (or $hex / 0x hex) integers; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue = 0) const;
    bool readBool(const QString &section, const QString &key, bool defaultValue = false) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Writes the whole file atomically: on any failure the old file stays as
    // it was. Throws IniError.
    void save() const;
    void saveAs(const QString &path) const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QList<Entry> entries;
    };
    void parse(const QString &text);
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);

    QString m_path;
    bool m_existed = false;
    QList<Section> m_sections;
};

} // namespace kt::ini
