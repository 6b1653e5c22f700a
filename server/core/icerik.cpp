/*
 * Serves the client's home screen and mails: the badge counts, the ticker text, banners,
 * advertisements, announcements and the account card, and queues account requests and mails as
 * rows of giden_kutusu. Only balonlar takes a session record, and it counts the cart and open
 * balance of the session's account only when the user may work for it. The queued rows take their
 * account from the user registered for the computer ID in the first field.
 */
#include "icerik.h"

#include "erisim.h"
#include "ortak.h"
#include "pricing.h"

namespace server::icerik {

namespace {

using K = ColumnKind;

// The place of sifre among the fields of a request or mail.
constexpr int kSifreAlani = 13;

// An advertisement or announcement row: sirano, resim, baslik, arama.
TAcilisEkran ekran(const QSqlQuery &q)
{
    TAcilisEkran e;
    e.SiraNo = q.value(0).toInt();
    // The image bytes travel as upper-case hex text.
    e.Resim = QString::fromLatin1(q.value(1).toByteArray().toHex().toUpper());
    e.Baslik = q.value(2).toString();
    e.Arama = q.value(3).toString();
    return e;
}

// A row of giden_kutusu; the account is the one of the user registered for the computer (idsi).
int gidenKutusu(Store &store, const QString &tur, const QStringList &v, const QString &konu)
{
    // The account is read before the transaction; an unknown or empty computer ID gives account 0,
    // and the row is written anyway.
    int carino = 0;
    {
        QSqlDatabase d = store.db();
        carino = scalar(d,
                        QStringLiteral("SELECT u.carino FROM bilgisayarlar b JOIN kullanicilar u"
                                       " ON u.sirano = b.kullanici WHERE b.bilgisayarid = ?"),
                        {v.value(0).trimmed()}, 0)
                     .toInt();
    }
    store.transaction([&](QSqlDatabase &d) {
        QVariantList params{simdi(), tur};
        // Exactly 16 fields are taken: missing ones become empty strings through value(), extra
        // ones are ignored.
        for (int i = 0; i < 16; ++i)
            params << v.value(i);
        params << konu << carino << QStringLiteral("b2b");
        run(d,
            QStringLiteral("INSERT INTO giden_kutusu (tarih, tur, idsi, baslik, firmaadi, adres1, adres2, ilce, sehir,"
                           " telefon, fax, vd, vn, yetkili, kullaniciadi, sifre, mail, kargoambar, konu, carino, kaynak)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            params);
    });
    // Always 1: a failing insert throws rather than returning.
    return 1;
}

} // namespace

ResultTable balonlar(Store &store, const TSonucBilgisi &oturum)
{
    const erisim::Kullanici u = erisim::kullanici(store, oturum);
    // The counts of an account the user may not work for are not his to see.
    const int carino = erisim::cariErisimi(store, u, oturum.CARINO) ? oturum.CARINO : 0;
    ResultTable t = tablo({{"SEPET", K::Int32}, {"YENI", K::Int32}, {"KAMPANYA", K::Int32}, {"DUYURU", K::Int32},
                           {"BAKIYE", K::Double}});
    QSqlDatabase d = store.db();
    const int r = t.appendRow();
    t.set(r, 0, scalar(d, QStringLiteral("SELECT COUNT(*) FROM sepet WHERE carino = ?"), {carino}, 0));
    t.set(r, 1, scalar(d, QStringLiteral("SELECT COUNT(*) FROM stoklar WHERE yeni <> 0"), {}, 0));
    // Type 4 customers always see 0 campaigns.
    t.set(r, 2, u.musteriTipi == 4 ? QVariant(0)
                                   : scalar(d, QStringLiteral("SELECT COUNT(*) FROM stoklar WHERE kampfiyat > 0"), {}, 0));
    t.set(r, 3, scalar(d, QStringLiteral("SELECT COUNT(*) FROM duyurular"), {}, 0));
    t.set(r, 4, scalar(d,
                       QStringLiteral("SELECT COALESCE(SUM(l.kalan), 0) FROM siparis_satirlari l"
                                      " JOIN siparisler o ON o.idno = l.idno WHERE o.carino = ? AND %1")
                           .arg(QLatin1String(kSiparisAcik)),
                       {carino}, 0.0));
    return t;
}

QString kayanYazi(Store &store)
{
    return store.setting(QStringLiteral("kayanyazi"));
}

QByteArray banner(Store &store, int n, qint64 &size)
{
    return akis(store.content(QStringLiteral("banner%1").arg(n)), size);
}

int reklamSayisi(Store &store)
{
    QSqlDatabase d = store.db();
    return scalar(d, QStringLiteral("SELECT COUNT(*) FROM reklamlar"), {}, 0).toInt();
}

std::optional<TAcilisEkran> reklam(Store &store, int sira)
{
    // sira is a zero-based position in the sira, sirano order; a negative one or one past the end
    // gives nullopt.
    if (sira < 0)
        return std::nullopt;
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT sirano, resim, baslik, arama FROM reklamlar ORDER BY sira, sirano"
                                     " LIMIT 1 OFFSET ?"),
                      {sira});
    if (!q.next())
        return std::nullopt;
    return ekran(q);
}

TAcilisEkranlariki duyurular(Store &store)
{
    QSqlDatabase d = store.db();
    QSqlQuery q = run(d, QStringLiteral("SELECT sirano, resim, baslik, arama FROM duyurular ORDER BY sira, sirano"));
    QList<TAcilisEkran> list;
    while (q.next())
        list << ekran(q);
    TAcilisEkranlariki r;
    r.setEkranlar(std::move(list));
    return r;
}

TMobilCariBilgisi cariKarti(Store &store, int sirano, const QString &idsi)
{
    TMobilCariBilgisi r;
    r.BILGISAYARID = idsi;
    QSqlDatabase d = store.db();
    int carino = 0;
    QString kullaniciAdi, mail;
    // SIFRE stays empty: the card goes to any caller, and the client sends it back in mails.
    QSqlQuery u = run(d,
                      QStringLiteral("SELECT u.carino, u.adi, u.mail FROM bilgisayarlar b"
                                     " JOIN kullanicilar u ON u.sirano = b.kullanici WHERE b.bilgisayarid = ?"),
                      {idsi.trimmed()});
    // A registered computer decides the account; only when the ID is unknown is sirano taken as
    // the account number, and sirano 0 or below leaves account 0.
    if (u.next()) {
        carino = u.value(0).toInt();
        kullaniciAdi = u.value(1).toString();
        mail = u.value(2).toString();
    } else if (sirano > 0) {
        carino = sirano;
    }
    r.KULLANICIADI = kullaniciAdi;
    r.MAIL = mail;
    QSqlQuery c = run(d,
                      QStringLiteral(
                          "SELECT c.carino, c.carikod, c.cariadi, c.il, c.ilce, c.adres1, c.adres2, c.ulke, c.tel1,"
                          " c.tel2, c.fax1, c.fax2, c.gsm, c.email, c.vergidairesi, c.vergino, c.yetkili, c.anagrup,"
                          " c.altgrup, c.ozelkod, COALESCE(st.adi, ''), COALESCE(st.telefon, ''),"
                          " COALESCE(st.mail, ''),"
                          " (SELECT COALESCE(SUM(h.borc), 0) FROM cari_hareketler h WHERE h.carino = c.carino),"
                          " (SELECT COALESCE(SUM(h.alacak), 0) FROM cari_hareketler h WHERE h.carino = c.carino)"
                          " FROM cariler c LEFT JOIN saticilar st ON st.saticino = c.saticino WHERE c.carino = ?"),
                      {carino});
    // No such account: the card carries only the computer ID and, when known, the user name and
    // mail.
    if (!c.next())
        return r;
    r.CARINO = c.value(0).toInt();
    r.CARIKOD = c.value(1).toString();
    r.CARIADI = c.value(2).toString();
    r.SEHIR = c.value(3).toString();
    r.ILCE = c.value(4).toString();
    r.ADRES1 = c.value(5).toString();
    r.ADRES2 = c.value(6).toString();
    r.ULKE = c.value(7).toString();
    r.TEL1 = c.value(8).toString();
    r.TEL2 = c.value(9).toString();
    r.FAX1 = c.value(10).toString();
    r.FAX2 = c.value(11).toString();
    r.GSM = c.value(12).toString();
    r.EMAIL = c.value(13).toString();
    r.VERGIDAIRESI = c.value(14).toString();
    r.VERGINO = c.value(15).toString();
    r.YETKILI = c.value(16).toString();
    r.AnaGrup = c.value(17).toString();
    r.AltGrup = c.value(18).toString();
    r.OzelKod = c.value(19).toString();
    r.SATICIADI = c.value(20).toString();
    r.SATICITELEFON = c.value(21).toString();
    r.SATICIMAIL = c.value(22).toString();
    r.TLBORC = yuvarla2(c.value(23).toDouble());
    r.TLALACAK = yuvarla2(c.value(24).toDouble());
    // Balance is debit minus credit of the two-decimal sums; e.g. 150.00 − 40.25 = 109.75.
    r.TLBAKIYE = yuvarla2(r.TLBORC - r.TLALACAK);
    // A user without a mail address gets the account's.
    if (r.MAIL.isEmpty())
        r.MAIL = r.EMAIL;
    return r;
}

int hesapIstegi(Store &store, const QStringList &alanlar)
{
    // sifre is the new password asked for; the sender blanks it once the mail is delivered.
    return gidenKutusu(store, QStringLiteral("istek"), alanlar, QString());
}

int mailGonder(Store &store, const QStringList &alanlar, const QString &konu)
{
    // A mail carries no password: the client fills sifre with whatever the card held.
    QStringList v = alanlar;
    // A shorter list has no sifre field to clear.
    if (v.size() > kSifreAlani)
        v[kSifreAlani].clear();
    return gidenKutusu(store, QStringLiteral("mail"), v, konu);
}

} // namespace server::icerik
