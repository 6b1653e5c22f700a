/*
 * Reads and writes a small INI file held in memory as a list of lines. The constructor reads and
 * decodes the whole file once. Reads look up sections and keys, ignoring case, in that list.
 * Writes edit the list in place, so comments, order and other entries are kept. Nothing reaches
 * the disk until Kaydet writes every line as UTF-8 ending in CRLF through QSaveFile.
 */
#include "tinidosyasi.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

QString decode(QByteArray bytes)
{
    // A UTF-8 byte-order mark is dropped, so it cannot hide the first section header.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Text that is not valid UTF-8 is decoded as windows-1254 when that codec exists; otherwise
    // Latin-1 is used, which accepts every byte.
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1254");
    if (ansi.isValid())
        return ansi.decode(bytes);
    return QString::fromLatin1(bytes);
}

bool isSection(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    // "[kullanici] x" names the section "kullanici", and text after "]" is ignored; a "[" without
    // a "]" is not a section.
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// Splits "key=value"; comment and blank lines have no key.
bool splitEntry(const QString &line, QString &key, QString &value)
{
    const int eq = line.indexOf(QLatin1Char('='));
    // A line with no "=", or one starting with "=", has no key.
    if (eq <= 0)
        return false;
    key = line.left(eq).trimmed();
    // A key starting with ";" marks a comment. The value is not trimmed: "isim = AB" reads back as
    // " AB".
    if (key.isEmpty() || key.startsWith(QLatin1Char(';')))
        return false;
    value = line.mid(eq + 1);
    return true;
}

// A value must stay on its line.
QString oneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

} // namespace

TIniDosyasi::TIniDosyasi(QString path) : m_path(std::move(path))
{
    QFile f(m_path);
    // A missing or unreadable file leaves the list empty; writes then build the file from nothing.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = decode(f.readAll());
    m_lines = text.split(QLatin1Char('\n'));
    for (QString &l : m_lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    // Trailing blank lines are dropped, so an appended section follows the last real line.
    while (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool TIniDosyasi::varmi() const { return QFileInfo::exists(m_path); }

int TIniDosyasi::sectionLine(const QString &section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSection(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TIniDosyasi::keyLine(int section, const QString &key) const
{
    QString k, v;
    // The search stops at the next section header, and the first matching key wins when a key
    // appears twice.
    for (int i = section + 1; i < m_lines.size() && !isSection(m_lines[i]); ++i)
        if (splitEntry(m_lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TIniDosyasi::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const int s = sectionLine(section);
    if (s < 0)
        return def;
    const int l = keyLine(s, key);
    QString k, v;
    if (l < 0 || !splitEntry(m_lines[l], k, v))
        return def;
    return v;
}

bool TIniDosyasi::ReadBool(const QString &section, const QString &key, bool def) const
{
    bool ok = false;
    // "1" gives true and "0" false; a missing or non-numeric value such as "yes" gives def.
    const int n = ReadString(section, key).trimmed().toInt(&ok);
    return ok ? n != 0 : def;
}

void TIniDosyasi::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QString entry = key + QLatin1Char('=') + oneLine(value);
    int s = sectionLine(section);
    if (s < 0) {
        // An unknown section is appended at the end together with its first entry.
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(entry);
        return;
    }
    const int l = keyLine(s, key);
    if (l >= 0) {
        m_lines[l] = entry;
        return;
    }
    // After the section's last entry, before blank lines that separate it from the next one.
    int at = s + 1;
    // Example: section at index 0, entries at 1 and 2, a blank line at 3, the next section at 4.
    // at becomes 3, so the entry goes before the blank line.
    for (int i = s + 1; i < m_lines.size() && !isSection(m_lines[i]); ++i)
        if (!m_lines[i].trimmed().isEmpty())
            at = i + 1;
    m_lines.insert(at, entry);
}

void TIniDosyasi::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniDosyasi::Kaydet(QFileDevice::Permissions permissions, QString *error) const
{
    QSaveFile f(m_path);
    // The permissions are set on the new file before anything is written into it.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(permissions)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString &l : m_lines)
        bytes += l.toUtf8() + "\r\n";
    // Until commit succeeds the old file stays as it was; QSaveFile discards the temporary file on
    // failure.
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
