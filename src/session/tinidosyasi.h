#pragma once
// A small INI file in the Windows profile layout ("[section]" and "key=value" lines), kept
// literally: keys with Turkish letters stay as written, values are stored verbatim. Written
// as UTF-8; a file that is not valid UTF-8 is read as Windows-1254, the old program's code page.

#include <QFileDevice>
#include <QString>
#include <QStringList>

class TIniDosyasi {
public:
    explicit TIniDosyasi(QString path);

    const QString &yol() const { return m_path; }
    bool varmi() const;

    // Value of a key (section and key compared without case); the default when missing.
    QString ReadString(const QString &section, const QString &key, const QString &def = {}) const;
    // Integer value, as the profile functions read booleans: missing or not a number → def.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Sets a key in memory, keeping the other lines and their order; call Kaydet to write.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // Writes the file atomically with the given permissions (also replacing those of an
    // existing file); false with *error on failure.
    bool Kaydet(QFileDevice::Permissions permissions, QString *error = nullptr) const;

private:
    int sectionLine(const QString &section) const; // -1 when missing
    int keyLine(int section, const QString &key) const;

    QString m_path;
    QStringList m_lines;
};
