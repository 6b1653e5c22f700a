/*
 * Folds Turkish text into upper-case plain-Latin keys for searching, builds LIKE conditions from
 * search words, and converts case and sort keys by the Turkish alphabet. katla is the base of the
 * search helpers: sikistir strips its output to letters and digits, aramaAnahtari joins folded
 * fields and compacted codes into one key with '|', and aramaKosulu matches each search word
 * against such a key column, adding one or two bound parameters per word. turkceBuyuk feeds
 * siralamaAnahtari, which spells each Turkish capital as its plain letter followed by a marker
 * code unit.
 */
#include "turkish.h"

namespace server {

QString katla(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // The Turkish letters and the circumflex vowels are mapped explicitly; any other character
    // goes through QChar::toUpper, so the output has one code unit for each input code unit.
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'ç': case u'Ç': out += u'C'; break;
        case u'ğ': case u'Ğ': out += u'G'; break;
        case u'ı': case u'İ': case u'i': case u'I': out += u'I'; break;
        case u'ö': case u'Ö': out += u'O'; break;
        case u'ş': case u'Ş': out += u'S'; break;
        case u'ü': case u'Ü': out += u'U'; break;
        case u'â': case u'Â': out += u'A'; break;
        case u'î': case u'Î': out += u'I'; break;
        case u'û': case u'Û': out += u'U'; break;
        default: out += c.toUpper(); break;
        }
    }
    return out;
}

// Folds first, so the filter sees upper-case Latin letters; spaces, hyphens, dots and other
// punctuation are dropped, e.g. "ab-12 c" gives "AB12C".
QString sikistir(const QString &text)
{
    const QString folded = katla(text);
    QString out;
    out.reserve(folded.size());
    for (QChar c : folded)
        if (c.isLetterOrNumber())
            out += c;
    return out;
}

// Texts are whitespace-simplified, folded and skipped when blank; codes are compacted and skipped
// when nothing remains. E.g. texts {"Fren balatası", " "} and codes {"34 11-6"} give "FREN
// BALATASI|34116".
QString aramaAnahtari(const QStringList &texts, const QStringList &codes)
{
    QStringList parts;
    for (const QString &t : texts)
        if (!t.trimmed().isEmpty())
            parts << katla(t.simplified());
    for (const QString &c : codes) {
        const QString s = sikistir(c);
        if (!s.isEmpty())
            parts << s;
    }
    return parts.join(u'|');
}

QStringList aramaKelimeleri(const QString &text)
{
    // Folding comes before the split, so words come out folded; runs of spaces give no empty
    // words. Only the space character separates words, so a tab stays inside one.
    return katla(text).split(u' ', Qt::SkipEmptyParts);
}

QString likeKacis(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The backslash itself is escaped too, so a typed backslash matches literally under ESCAPE
        // '\'; e.g. 50% becomes 50\%.
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

namespace {

// The distinct words of a search text; a pasted page of text is cut to a sane query.
QStringList kelimeler(const QString &text)
{
    constexpr int kEnCokKelime = 8;
    constexpr int kEnUzunKelime = 64;
    QStringList out;
    // Only the first 1000 characters are read and each word is cut to 64 before the duplicate
    // check, so two long words sharing their first 64 characters count once; the loop stops at
    // eight distinct words.
    for (const QString &w : aramaKelimeleri(text.left(1000))) {
        const QString kelime = w.left(kEnUzunKelime);
        if (!out.contains(kelime))
            out << kelime;
        if (out.size() == kEnCokKelime)
            break;
    }
    return out;
}

} // namespace

QString aramaKosulu(const QString &kolon, const QString &text, QVariantList &params)
{
    QStringList parts;
    for (const QString &w : kelimeler(text)) {
        const QString compact = sikistir(w);
        // A word whose compact form differs, such as "11-6" giving "116", may match either form; a
        // word already compact, like "FREN", needs one pattern. A word of punctuation only
        // compacts to empty and keeps its single literal pattern.
        if (!compact.isEmpty() && compact != w) {
            parts << QStringLiteral("(%1 LIKE ? ESCAPE '\\' OR %1 LIKE ? ESCAPE '\\')").arg(kolon);
            // Parameters are appended in the order of the placeholders just added, so the caller
            // must bind params in the same order as the condition text.
            params << QString(u'%' + likeKacis(w) + u'%') << QString(u'%' + likeKacis(compact) + u'%');
        } else {
            parts << QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(kolon);
            params << QString(u'%' + likeKacis(w) + u'%');
        }
    }
    // Words are joined with AND: every word must occur somewhere in the key.
    return parts.isEmpty() ? QStringLiteral("1=1") : parts.join(QLatin1String(" AND "));
}

} // namespace server

namespace server {

QString turkceBuyuk(const QString &text)
{
    QString out = text;
    // i becomes İ before the general toUpper, which would otherwise give plain I.
    for (QChar &c : out) {
        if (c == u'i')
            c = QChar(0x0130);
        else if (c == QChar(0x0131))
            c = u'I';
    }
    return out.toUpper();
}

QString turkceKucuk(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c == QChar(0x0130))
            c = u'i';
        else if (c == u'I')
            c = QChar(0x0131);
    }
    return out.toLower();
}

QString siralamaAnahtari(const QString &text)
{
    // Each Turkish letter sorts right after its plain one: the plain letter and a code unit
    // above every letter of upper-case text.
    constexpr char16_t sonra = 0x7F;
    // Upper-casing first lets lower-case Turkish letters reach the switch below as capitals.
    // Worked example: "CZ" gives C,Z and "ÇA" gives C,0x7F,A; since Z is below 0x7F, CZ sorts
    // before ÇA, and ÇA stays before "DA" because C is below D.
    const QString buyuk = turkceBuyuk(text);
    QString out;
    out.reserve(buyuk.size() + 4);
    for (QChar c : buyuk) {
        switch (c.unicode()) {
        case u'Ç': out += u'C'; out += sonra; break;
        case u'Ğ': out += u'G'; out += sonra; break;
        // Î sorts with İ, right after I.
        case u'İ': case u'Î': out += u'I'; out += sonra; break;
        case u'Ö': out += u'O'; out += sonra; break;
        case u'Ş': out += u'S'; out += sonra; break;
        case u'Ü': out += u'U'; out += sonra; break;
        // Â and Û sort as their plain letters with no marker, unlike the other Turkish letters.
        case u'Â': out += u'A'; break;
        case u'Û': out += u'U'; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace server
