#include "temsilci.h"

#include "erisim.h"
#include "ortak.h"
#include "pricing.h"
#include "turkish.h"

#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace server::temsilci {

namespace {

using K = ColumnKind;

// The grid's columns; the order counts follow the status buttons.
ResultTable cariTablosu()
{
    return tablo({
        {"CARINO", K::Int32},      {"CARIKOD", K::WideString, 25}, {"CARIADI", K::WideString, 100},
        {"SATICISI", K::WideString, 50}, {"TLBAKIYE", K::Double},  {"DURUM", K::WideString, 10},
        {"OZELKOD", K::WideString, 40}, {"KOD1", K::WideString, 40}, {"KOD2", K::WideString, 40},
        {"KOD3", K::WideString, 40}, {"KOD4", K::WideString, 40},  {"KOD5", K::WideString, 40},
        {"TEL1", K::WideString, 25}, {"TEL2", K::WideString, 25},  {"ILCE", K::WideString, 40},
        {"IL", K::WideString, 40},   {"GSM", K::WideString, 25},   {"SEPET", K::Int32},
        {"YETKILI", K::WideString, 60}, {"INDIRIM", K::Double},    {"VADE", K::Int32},
        {"VADEKONTROLGUN", K::Int32}, {"VADEKONTROLAY", K::Int32}, {"VERGIDAIRESI", K::WideString, 40},
        {"VERGINO", K::WideString, 20}, {"ADRES1", K::WideString, 100}, {"ADRES2", K::WideString, 100},
        {"ANAGRUP", K::WideString, 40}, {"ALTGRUP", K::WideString, 40}, {"FAX1", K::WideString, 25},
        {"FAX2", K::WideString, 25}, {"EMAIL", K::WideString, 100}, {"ALINDI", K::Int32},
        {"ONAYLANDI", K::Int32},     {"GORULDU", K::Int32},         {"HAZIRLANDI", K::Int32},
        {"PARCALIHAZIRLANDI", K::Int32},
    });
}

// The accounts matching where (cariler as c) with their balance, cart and order counts, by
// name in the Turkish alphabet.
ResultTable cariListesi(Store &store, const QString &where, const QVariantList &params)
{
    auto sayim = [](int durum) {
        return QStringLiteral("(SELECT COUNT(*) FROM siparisler o WHERE o.carino = c.carino AND o.durum = %1)")
            .arg(durum);
    };
    QSqlDatabase d = store.db();
    // The columns from OZELKOD to YETKILI and from VADE to PARCALIHAZIRLANDI are copied as read.
    QSqlQuery q = run(
        d,
        QStringLiteral("SELECT c.carino, c.carikod, c.cariadi, COALESCE(st.adi, ''),"
                       " (SELECT COALESCE(SUM(h.borc - h.alacak), 0) FROM cari_hareketler h"
                       "   WHERE h.carino = c.carino),"
                       " c.ozelkod, c.kod1, c.kod2, c.kod3, c.kod4, c.kod5, c.tel1, c.tel2, c.ilce, c.il, c.gsm,"
                       " (SELECT COUNT(*) FROM sepet p WHERE p.carino = c.carino), c.yetkili,"
                       " c.isk1, c.isk2, c.isk3, c.isk4, c.vade,"
                       " c.vadekontrolgun, c.vadekontrolay, c.vergidairesi, c.vergino, c.adres1, c.adres2,"
                       " c.anagrup, c.altgrup, c.fax1, c.fax2, c.email, %2, %3, %4, %5, %6"
                       " FROM cariler c LEFT JOIN saticilar st ON st.saticino = c.saticino"
                       " WHERE %1")
            .arg(where, sayim(Alindi), sayim(Onaylandi), sayim(Goruldu), sayim(Hazirlandi),
                 sayim(ParcaliHazirlandi)),
        params);
    struct Satir {
        QString anahtar;
        int carino;
        std::vector<QVariant> degerler;
    };
    std::vector<Satir> satirlar;
    const int n = q.record().count();
    while (q.next()) {
        const double bakiye = yuvarla2(q.value(4).toDouble());
        std::vector<QVariant> v;
        v.reserve(37);
        for (int i = 0; i < 4; ++i)
            v.push_back(q.value(i));
        v.push_back(bakiye);
        // B: the account owes us, A: we owe the account.
        v.push_back(bakiye > 0 ? QStringLiteral("(B)") : bakiye < 0 ? QStringLiteral("(A)") : QString());
        for (int i = 5; i <= 17; ++i)
            v.push_back(q.value(i));
        // The discount as one percentage: the account's chain of four combined.
        v.push_back(toplamIskonto({q.value(18).toDouble(), q.value(19).toDouble(), q.value(20).toDouble(),
                                   q.value(21).toDouble()}));
        for (int i = 22; i < n; ++i)
            v.push_back(q.value(i));
        satirlar.push_back({siralamaAnahtari(q.value(2).toString()), q.value(0).toInt(), std::move(v)});
    }
    std::sort(satirlar.begin(), satirlar.end(), [](const Satir &a, const Satir &b) {
        const int k = QString::compare(a.anahtar, b.anahtar);
        return k != 0 ? k < 0 : a.carino < b.carino;
    });
    ResultTable t = cariTablosu();
    for (const Satir &s : satirlar) {
        const int r = t.appendRow();
        for (size_t i = 0; i < s.degerler.size(); ++i)
            t.set(r, int(i), s.degerler[i]);
    }
    return t;
}

} // namespace

ResultTable cariAra(Store &store, const TSonucBilgisi &oturum, const QString &aranan)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    QVariantList params;
    QString where = erisim::cariFiltresi(u, params, QStringLiteral("c"));
    where += QStringLiteral(" AND ") + aramaKosulu(QStringLiteral("c.arama"), aranan, params);
    return cariListesi(store, where, params);
}

ResultTable cariSepetleri(Store &store, const TSonucBilgisi &oturum, int n)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    QVariantList params;
    QString where = erisim::cariFiltresi(u, params, QStringLiteral("c"));
    if (n == SepetteBekliyor) {
        where += QStringLiteral(" AND EXISTS (SELECT 1 FROM sepet p WHERE p.carino = c.carino)");
    } else if (n >= Alindi && n <= SevkEdildi) {
        where += QStringLiteral(" AND EXISTS (SELECT 1 FROM siparisler o WHERE o.carino = c.carino AND o.durum = ?)");
        params << n;
    } else {
        where += QStringLiteral(" AND 1=0");
    }
    return cariListesi(store, where, params);
}

int sepetSayisi(Store &store, const TSonucBilgisi &oturum)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    QVariantList params;
    const QString where = erisim::cariFiltresi(u, params, QStringLiteral("c"));
    QSqlDatabase d = store.db();
    return scalar(d,
                  QStringLiteral("SELECT COUNT(*) FROM cariler c WHERE %1"
                                 " AND EXISTS (SELECT 1 FROM sepet p WHERE p.carino = c.carino)")
                      .arg(where),
                  params, 0)
        .toInt();
}

TTusSonuclari tusSonuclari(Store &store, const TSonucBilgisi &oturum)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    QVariantList params;
    const QString where = erisim::cariFiltresi(u, params, QStringLiteral("c"));
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT o.durum, COUNT(*) FROM siparisler o JOIN cariler c ON c.carino = o.carino"
                                     " WHERE %1 GROUP BY o.durum")
                          .arg(where),
                      params);
    TTusSonuclari r;
    while (q.next()) {
        const int n = q.value(1).toInt();
        switch (q.value(0).toInt()) {
        case Alindi: r.Alindi = n; break;
        case Onaylandi: r.Onaylandi = n; break;
        case Goruldu: r.Goruldu = n; break;
        case ParcaliHazirlandi: r.ParcaliHazirlandi = n; break;
        case Hazirlandi: r.Hazirlandi = n; break;
        case SevkEdildi: r.SevkEdildi = n; break;
        default: break;
        }
    }
    return r;
}

} // namespace server::temsilci
