/*
 * Parses INI text into an ordered list of sections, each holding its entries in file order, and
 * answers reads and writes against that list with case-insensitive lookups through findSection.
 * The constructor and fromText both fill the list through parse. Writes change it only in memory
 * until save or saveAs turn it back into text with toText and write that through QSaveFile.
 * Pointers returned by findSection point into m_sections and are used at once, before any later
 * append could move the elements.
 */
#include "platform/ini/inifile.h"

#include <QFile>
#include <QSaveFile>

namespace kt::ini {

IniFile::IniFile(const QString &path)
    : m_path(path)
{
    // A missing file is not an error: the object stays empty with m_existed false but keeps the
    // path, so a later save() creates the file.
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw IniError(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    m_existed = true;
    QByteArray bytes = file.readAll();
    // The UTF-8 byte-order mark is dropped so that a first line such as "[Connection1]" still
    // starts with '[' and is read as a section.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    parse(QString::fromUtf8(bytes));
}

// A file built from text has an empty path, so save() on it throws until saveAs is given one.
IniFile IniFile::fromText(const QString &text)
{
    IniFile ini;
    ini.parse(text);
    return ini;
}

void IniFile::parse(const QString &text)
{
    Section *current = nullptr;
    // Splitting at '\n' alone also handles CRLF files, because trimmed() below removes the
    // trailing '\r'.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype end = line.indexOf(QLatin1Char(']'));
            // A heading without ']' takes the rest of the line as the name: "[Main" gives "Main".
            const QString name = (end < 0 ? line.mid(1) : line.mid(1, end - 1)).trimmed();
            // A section heading seen again, in any letter case, continues the first one, so "[A]"
            // and a later "[a]" yield one section named "A".
            current = findSection(name);
            if (!current) {
                m_sections.append(Section{name, {}});
                current = &m_sections.last();
            }
            continue;
        }
        if (!current)
            continue; // lines before the first section are not reachable through the API
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // eq <= 0 skips lines without '=' as well as lines whose key would be empty, such as "=5".
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // A value written in matching quotes is read without them.
        if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                                  || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
            value = value.mid(1, value.size() - 2);
        // Only the first occurrence of a key is kept: "connecttype=9" after "ConnectType=3" is
        // dropped.
        bool seen = false;
        for (const Entry &e : std::as_const(current->entries))
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                seen = true;
        if (!seen)
            current->entries.append(Entry{key, value});
    }
}

namespace {

// A value as the file holds it: in quotes when reading it back bare would
// change it (blanks at either end would be trimmed, quotes at both ends taken off).
QString storedValue(const QString &value)
{
    // Example: " x" is written as "\" x\"", and parse trims it and takes the quotes off, giving "
    // x" again. "\"q\"" is written with one more pair of quotes and unquoted once on reading. A
    // lone "\"" is shorter than two characters, so it is written bare and read back unchanged.
    const bool padded = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    const bool looksQuoted = value.size() >= 2
                             && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                                 || (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))));
    return padded || looksQuoted ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

} // namespace

QString IniFile::toText() const
{
    QString out;
    for (const Section &s : m_sections) {
        // Sections and entries come out in stored order with the spelling they were first given.
        // Every line ends in CRLF, and a blank line follows each section.
        out += QLatin1Char('[') + s.name + QStringLiteral("]\r\n");
        for (const Entry &e : s.entries)
            out += e.key + QLatin1Char('=') + storedValue(e.value) + QStringLiteral("\r\n");
        out += QStringLiteral("\r\n");
    }
    return out;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            names << e.key;
    return names;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    // The value is returned as stored, already unquoted. A key that is present with an empty value
    // returns the empty string, not defaultValue.
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
    return defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // readString is called with an empty default, so a missing key and an empty value both end up
    // returning defaultValue here.
    const QString text = readString(section, key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    int value;
    // Example: "$1F" and "0x1F" both give 31, while "12abc" fails toInt and gives defaultValue.
    if (text.startsWith(QLatin1Char('$')))
        value = text.mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    // Any nonzero integer reads as true: "2" is true and "0" is false. Text that is not a number,
    // such as "yes", yields the default, passed through as 1 or 0.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    QString clean = value;
    // CR and LF become spaces because parse splits lines at '\n'; a raw newline would cut the
    // value and start a new line in the file.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section *s = findSection(section);
    // Writing into an absent section creates it at the end of the list, spelled as given here.
    if (!s) {
        m_sections.append(Section{section, {}});
        s = &m_sections.last();
    }
    for (Entry &e : s->entries) {
        // An existing key keeps its original spelling and only its value changes, so writing
        // "connecttype" over "ConnectType" still saves "ConnectType".
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            return;
        }
    }
    s->entries.append(Entry{key, clean});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::eraseSection(const QString &section)
{
    // Removes every section whose name matches in any letter case; nothing happens when none does.
    m_sections.removeIf([&](const Section &s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    // A missing section or key is silently ignored.
    if (Section *s = findSection(section))
        s->entries.removeIf([&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
}

void IniFile::save() const
{
    saveAs(m_path);
}

void IniFile::saveAs(const QString &path) const
{
    // The path is empty for files built by fromText or the default constructor.
    if (path.isEmpty())
        throw IniError(QStringLiteral("The INI file has no path"));
    QSaveFile file(path);
    const QByteArray bytes = toText().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open, a short write or a failed commit leaves the old file as it was. The IniError carries
    // QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw IniError(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

} // namespace kt::ini
