/*
 * Small standalone helpers shared by the remote methods: display words for order states, result
 * tables built from column lists, and conversions of stored date-times, caller numbers and part
 * states.
 */
#include "ortak.h"

#include <cmath>

namespace server {

QString durumYazisi(int durum)
{
    switch (durum) {
    case Alindi: return QStringLiteral("Alındı");
    case Onaylandi: return QStringLiteral("Onaylandı");
    case Goruldu: return QStringLiteral("Görüldü");
    case ParcaliHazirlandi: return QStringLiteral("Parçalı Hazırlandı");
    case Hazirlandi: return QStringLiteral("Hazırlandı");
    case SevkEdildi: return QStringLiteral("Sevk Edildi");
    case Tamamlandi: return QStringLiteral("Tamamlandı");
    case Iptal: return QStringLiteral("İptal Edildi");
    // SepetteBekliyor and any number outside 2-9 give an empty string.
    default: return QString();
    }
}

ResultTable tablo(std::initializer_list<Kol> kolonlar)
{
    ResultTable t;
    for (const Kol &k : kolonlar)
        t.addColumn(QString::fromUtf8(k.ad), k.tur, k.boy);
    return t;
}

QString simdi() { return QDateTime::currentDateTime().toString(Qt::ISODate); }

QDateTime zaman(const QVariant &v)
{
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    // A text that is not a full ISO date-time but starts with an ISO date gives midnight of that
    // date; otherwise the result stays invalid.
    if (!dt.isValid())
        dt = QDate::fromString(v.toString().left(10), Qt::ISODate).startOfDay();
    return dt;
}

// NaN and infinities are refused whatever the range.
bool makul(double v, double enAz, double enCok) { return std::isfinite(v) && v >= enAz && v <= enCok; }

int stokDurumu(int durum, double kalan)
{
    if (durum >= 2 && durum <= 5)
        return durum;
    return kalan > 0 ? 1 : 0;
}

QByteArray akis(const QByteArray &data, qint64 &size)
{
    size = data.size();
    return data;
}

} // namespace server
