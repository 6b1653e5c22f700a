#pragma once
// What the areas of the remote methods share: the error a caller sees, the order states, and
// the small conversions between stored values and result columns.

#include "resulttable.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <initializer_list>
#include <stdexcept>

namespace server {

// An error whose text is sent to the caller as the method's error.
class MethodError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Order states, as the status buttons and CariSepetVer number them.
enum SiparisDurumu : int {
    SepetteBekliyor = 1, // not an order state: "accounts with stock in the cart"
    Alindi = 2,
    Onaylandi = 3,
    Goruldu = 4,
    ParcaliHazirlandi = 5,
    Hazirlandi = 6,
    SevkEdildi = 7,
    Tamamlandi = 8,
    Iptal = 9,
};
QString durumYazisi(int durum);

// Orders (alias o) that are neither completed nor cancelled.
inline constexpr const char *kSiparisAcik = "o.durum NOT IN (8, 9)";

// A result column by its UTF-8 name.
struct Kol {
    const char *ad;
    ColumnKind tur;
    int boy = 0;
};
ResultTable tablo(std::initializer_list<Kol> kolonlar);

// Now as ISO text: the stamp of new rows.
QString simdi();
// A stored date-time: ISO text, or a date alone at the start of the day.
QDateTime zaman(const QVariant &v);
// A number from the caller is usable when it is finite and within a sane range.
bool makul(double v, double enAz, double enCok);
// DURUM of a part: its stored state 2-5, otherwise 1 with stock on hand and 0 without.
int stokDurumu(int durum, double kalan);
// A stream result: the bytes, with their count in the size out parameter.
QByteArray akis(const QByteArray &data, qint64 &size);

} // namespace server
