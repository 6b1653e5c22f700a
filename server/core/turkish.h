#pragma once
// Text helpers for searching Turkish data: folding to a case- and letter-insensitive key.

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace server {

// Upper-case form with the Turkish letters folded to plain Latin ones:
// "çekiş" and "ÇEKİŞ" and "CEKIS" all give "CEKIS"; ı, i, I and İ all become I.
QString katla(const QString &text);

// Only the letters and digits of the folded text ("34 11-6" -> "34116"); matches codes typed
// with or without separators.
QString sikistir(const QString &text);

// Search key of a record: the folded fields and the compact form of the code fields.
QString aramaAnahtari(const QStringList &texts, const QStringList &codes);

// Words of a search text, each folded; blanks only give no words.
QStringList aramaKelimeleri(const QString &text);

// Escapes %, _ and the escape character itself for a LIKE pattern with ESCAPE '\'.
QString likeKacis(const QString &text);

// SQL condition that every word of a search text occurs in a folded key column (LIKE, codes
// also without separators), its patterns appended to params; "1=1" when there is no word.
// At most eight distinct words of 64 letters count: a pasted page stays a sane query.
QString aramaKosulu(const QString &kolon, const QString &text, QVariantList &params);

} // namespace server

namespace server {

// Upper case by the Turkish alphabet: i -> İ, ı -> I ("Şimşek" -> "ŞİMŞEK").
QString turkceBuyuk(const QString &text);
// Lower case by the Turkish alphabet: İ -> i, I -> ı ("ROTİL" -> "rotil", "BALATASI" ->
// "balatası"); the general mapping would give "i" plus a combining dot for İ.
QString turkceKucuk(const QString &text);

// A key that sorts by the Turkish alphabet, whatever the case, when compared code unit by code
// unit: C < Ç < D, G < Ğ < H, I < İ < J, O < Ö < P, S < Ş < T, U < Ü < V. Both databases then
// give one order (SQLite compares bytes, PostgreSQL by its own collation).
QString siralamaAnahtari(const QString &text);

} // namespace server
