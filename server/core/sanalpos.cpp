/*
 * Serves the test-mode card payment page for one account. A GET looks up the account's balance,
 * issues a one-time random token whose SHA-256 alone is stored in sanalpos_formlari, and shows the
 * form. A POST checks the origin, the token, its age and its account, then every card and amount
 * field. Only when all of these pass does one transaction claim the token, book a collection
 * against the account, record a receipt with the card number masked, and link the token to that
 * receipt. A token already linked to a receipt is answered with that receipt instead of a second
 * payment.
 */
#include "sanalpos.h"

#include "ortak.h"
#include "pricing.h"
#include "turkish.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <array>
#include <cmath>

namespace server::sanalpos {

namespace {

using web::alan;
using web::kacis;
using web::Durum;

constexpr qint64 kEnCokKurus = 1000000000; // 10.000.000,00 TL

const QString &baslikYazisi()
{
    static const QString b = QStringLiteral("Sanal Pos ile Ödeme");
    return b;
}

// Forms are kept by the SHA-256 of their token: the table alone does not let anyone post one.
QString ozet(const QString &belirtec)
{
    return QString::fromLatin1(QCryptographicHash::hash(belirtec.toUtf8(), QCryptographicHash::Sha256).toHex());
}

int cariNo(const QString &yazi)
{
    // Only 1 to 9 digits after trimming are accepted, so the value always fits an int. Anything
    // else gives 0, which bakiyeKurus treats as unknown.
    static const QRegularExpression sayi(QStringLiteral("^[0-9]{1,9}$"));
    const QString s = yazi.trimmed();
    return sayi.match(s).hasMatch() ? s.toInt() : 0;
}

// The account's balance in kuruş, debit positive; nothing for an unknown account.
std::optional<qint64> bakiyeKurus(QSqlDatabase &d, int carino)
{
    // The account's existence is checked first, so a real account without movements reads 0 rather
    // than none.
    if (carino <= 0 || !scalar(d, QStringLiteral("SELECT carino FROM cariler WHERE carino = ?"), {carino}).isValid())
        return std::nullopt;
    const double b =
        scalar(d, QStringLiteral("SELECT COALESCE(SUM(borc - alacak), 0) FROM cari_hareketler WHERE carino = ?"),
               {carino}, 0.0)
            .toDouble();
    // The sum is rounded to whole kuruş: a balance of 1500.5 TL becomes 150050.
    return qint64(std::llround(b * 100.0));
}

QString paraKurus(qint64 kurus) { return paraYazi(double(kurus) / 100.0); }

// A browser names the origin of the page that posts a form; a form of another site names that
// site (or "null") and is refused. Without the header, a browser's own word on it counts.
bool ayniSiteden(const web::Istek &req)
{
    const QByteArray origin = web::baslik(req, "Origin");
    if (!origin.isEmpty()) {
        const QUrl u(QString::fromLatin1(origin));
        const QString host = QString::fromLatin1(web::baslik(req, "Host"));
        // The Origin's authority (host and port) must equal the Host header, ignoring case. An
        // origin of "null" parses to an empty host and is refused.
        return u.isValid() && !u.host().isEmpty() && !host.isEmpty() &&
               u.authority().compare(host, Qt::CaseInsensitive) == 0;
    }
    // Without Origin, only a Sec-Fetch-Site of cross-site is refused; a request carrying neither
    // header passes.
    return web::baslik(req, "Sec-Fetch-Site").compare("cross-site", Qt::CaseInsensitive) != 0;
}

QString rakamlar(int adet)
{
    // Builds adet random decimal digits as text, keeping leading zeros; it is used for the
    // approval code and the reference.
    QString s;
    for (int i = 0; i < adet; ++i)
        s += QChar(char16_t(u'0' + QRandomGenerator::global()->bounded(10)));
    return s;
}

QString hesapTablosu(const QString &carino, const QString &sube, const QString &firmasi, const QString &bakiye)
{
    // All four values come from the query string, so each is HTML-escaped.
    return QStringLiteral("<table><tr><td>Cari No:</td><td><b>%1</b></td></tr><tr><td>Şube:</td><td>%2</td></tr>"
                          "<tr><td>Firma:</td><td><b>%3</b></td></tr><tr><td>Bakiye:</td><td><b>%4 TL</b></td></tr>"
                          "</table>")
        .arg(kacis(carino), kacis(sube), kacis(firmasi), kacis(bakiye));
}

const QString &testModuNotu()
{
    static const QString n = QStringLiteral(
        "<p class=\"test\"><b>TEST MODU:</b> Bu sayfa deneme amaçlıdır. Kartınızdan gerçek para çekilmez; "
        "ödeme yalnızca cari hesabınıza deneme tahsilatı olarak işlenir.</p>");
    return n;
}

} // namespace

// Spaces and hyphens are dropped: "1234-5678 90" becomes "1234567890". Any other non-digit empties
// the whole result, which then fails ode's length check.
QString kartRakamlari(const QString &girilen)
{
    QString r;
    for (const QChar c : girilen) {
        if (c.isSpace() || c == u'-')
            continue;
        if (c < u'0' || c > u'9')
            return {};
        r += c;
    }
    return r;
}

// Working from the rightmost digit, every second digit is doubled, with 9 subtracted when the
// result exceeds 9, and the sum must end in 0. "18" gives 8 + 2 = 10 and passes; empty input or a
// non-digit fails.
bool luhn(const QString &rakamlar)
{
    if (rakamlar.isEmpty())
        return false;
    int toplam = 0;
    bool ikile = false;
    for (qsizetype i = rakamlar.size() - 1; i >= 0; --i) {
        int d = rakamlar[i].unicode() - u'0';
        if (d < 0 || d > 9)
            return false;
        if (ikile) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        toplam += d;
        ikile = !ikile;
    }
    return toplam % 10 == 0;
}

// Numbers of 16 or more digits keep the first 6 and last 4 digits; shorter numbers of at least 4
// keep only the last 4; the rest become stars, grouped by four. The digits 1234567890123456 come
// out as "1234 56** **** 3456".
QString maskeli(const QString &rakamlar)
{
    const qsizetype n = rakamlar.size();
    const qsizetype bas = n >= 16 ? 6 : 0;
    const qsizetype son = n >= 4 ? 4 : 0;
    const QString acik = rakamlar.left(bas) + QString(n - bas - son, u'*') + rakamlar.right(son);
    QString out;
    for (qsizetype i = 0; i < acik.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            out += u' ';
        out += acik[i];
    }
    return out;
}

// "1500.50" and "1.500,5 TL" both give 150050. "1.500" has three digits after the dot, so the dot
// is read as grouping and the result is 150000. Signs, more than two decimals and broken grouping
// give none.
std::optional<qint64> kurusOku(const QString &yazi)
{
    QString s = yazi.trimmed();
    if (s.endsWith(QLatin1String("TL"), Qt::CaseInsensitive))
        s.chop(2);
    s.remove(u' ');
    // "1500.50": a plain decimal point; otherwise dots group thousands and a comma starts the kuruş.
    static const QRegularExpression duz(QStringLiteral("^([0-9]+)\\.([0-9]{1,2})$"));
    static const QRegularExpression turkce(QStringLiteral("^([0-9]{1,3}(?:\\.[0-9]{3})+|[0-9]+)(?:,([0-9]{1,2}))?$"));
    QString tam, kesir;
    if (const QRegularExpressionMatch m = duz.match(s); m.hasMatch()) {
        tam = m.captured(1);
        kesir = m.captured(2);
    } else if (const QRegularExpressionMatch t = turkce.match(s); t.hasMatch()) {
        tam = t.captured(1);
        tam.remove(u'.');
        kesir = t.captured(2);
    } else {
        return std::nullopt;
    }
    // More than 12 whole digits are refused, so the kuruş value stays well inside qint64.
    if (tam.size() > 12)
        return std::nullopt;
    // A single decimal digit is padded: ",5" counts as 50 kuruş and ",05" as 5.
    return tam.toLongLong() * 100 + (kesir.isEmpty() ? 0 : QString(kesir + u'0').left(2).toLongLong());
}

// Holds the text fields as typed, so a form with errors can be shown again. The card number and
// security code are not among them, so they are never written back into the page.
struct OdemeSayfasi::Form {
    QString carino, sube, firmasi, bakiye;
    QString kartSahibi, ay, yil, tutar;
    bool onay = false;

    static Form oku(const QUrlQuery &q)
    {
        Form f;
        f.carino = alan(q, "carino");
        f.sube = alan(q, "sube");
        f.firmasi = alan(q, "firmasi");
        f.bakiye = alan(q, "bakiye");
        f.kartSahibi = alan(q, "kartsahibi");
        f.ay = alan(q, "sktay");
        f.yil = alan(q, "sktyil");
        f.tutar = alan(q, "tutar");
        // Any non-empty onay value counts as ticked.
        f.onay = !alan(q, "onay").isEmpty();
        return f;
    }

    // The page again, as the account's program opened it.
    QString adres() const
    {
        // Each field is percent-encoded, so values containing & or spaces survive in the link.
        QString a = QStringLiteral("tarvokart.html?carino=") + QString::fromLatin1(QUrl::toPercentEncoding(carino));
        a += QStringLiteral("&sube=") + QString::fromLatin1(QUrl::toPercentEncoding(sube));
        a += QStringLiteral("&firmasi=") + QString::fromLatin1(QUrl::toPercentEncoding(firmasi));
        a += QStringLiteral("&bakiye=") + QString::fromLatin1(QUrl::toPercentEncoding(bakiye));
        return a;
    }
};

OdemeSayfasi::OdemeSayfasi(Store &store, web::Gunluk gunluk) : m_store(store), m_gunluk(std::move(gunluk)) {}

web::Cevap OdemeSayfasi::cevap(const web::Istek &req)
{
    // A POST pays; any other request shows the form.
    web::Cevap r = web::korumali(m_gunluk, [&]() { return req.post() ? ode(req) : goster(req); });
    // A form with its token, or a receipt: nothing to keep in a cache.
    r.baslikKoy(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    return r;
}

// Turns 32 random bytes from the system generator into a 43-character base64url token. Only the
// token's hash is stored, with the account and the issue time; the token itself is returned for
// the form's hidden field.
QString OdemeSayfasi::belirtecVer(int carino)
{
    std::array<quint32, 8> rastgele{};
    QRandomGenerator::system()->fillRange(rastgele.data(), rastgele.size());
    const QString belirtec = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(rastgele.data()), qsizetype(sizeof(rastgele)))
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    const QDateTime an = QDateTime::currentDateTime();
    m_store.transaction([&](QSqlDatabase &t) {
        // Used and stale forms are kept a day, so that a late reload still finds its receipt.
        run(t, QStringLiteral("DELETE FROM sanalpos_formlari WHERE verilis < ?"),
            {an.addDays(-1).toString(Qt::ISODate)});
        run(t, QStringLiteral("INSERT INTO sanalpos_formlari (ozet, carino, verilis) VALUES (?, ?, ?)"),
            {ozet(belirtec), carino, an.toString(Qt::ISODate)});
    });
    return belirtec;
}

web::Cevap OdemeSayfasi::goster(const web::Istek &req)
{
    // Only carino is looked up; the branch, firm and balance shown are the query's own text,
    // escaped. An unknown account gets a page without a form, and no token is issued for it.
    Form f = Form::oku(req.sorgu);
    QSqlDatabase d = m_store.db();
    const int carino = cariNo(f.carino);
    const std::optional<qint64> bakiye = bakiyeKurus(d, carino);
    if (!bakiye)
        return web::html(web::sayfa(baslikYazisi(),
                                    hesapTablosu(f.carino, f.sube, f.firmasi, f.bakiye) + testModuNotu() +
                                        QStringLiteral("<p class=\"hata\">Cari hesap bulunamadı; bu sayfadan ödeme "
                                                       "alınamaz.</p>")));
    // A positive database balance prefills the amount; a zero or credit balance leaves it empty
    // for the payer to type.
    f.tutar = *bakiye > 0 ? paraKurus(*bakiye) : QString();
    return formSayfasi(f, belirtecVer(carino), {}, false);
}

web::Cevap OdemeSayfasi::formSayfasi(const Form &f, const QString &belirtec, const QStringList &hatalar,
                                     bool onaySor)
{
    // Errors are listed escaped and set the status to 422. The card number and security code
    // inputs are always rendered empty.
    QString govde = hesapTablosu(f.carino, f.sube, f.firmasi, f.bakiye) + testModuNotu();
    if (!hatalar.isEmpty()) {
        govde += QStringLiteral("<div class=\"hata\"><ul>");
        for (const QString &h : hatalar)
            govde += QStringLiteral("<li>") + kacis(h) + QStringLiteral("</li>");
        govde += QStringLiteral("</ul></div>");
    }
    govde += QStringLiteral(
                 "<form method=\"post\" action=\"tarvokart.html\" autocomplete=\"off\">"
                 "<input type=\"hidden\" name=\"belirtec\" value=\"%1\">"
                 "<input type=\"hidden\" name=\"carino\" value=\"%2\"><input type=\"hidden\" name=\"sube\" value=\"%3\">"
                 "<input type=\"hidden\" name=\"firmasi\" value=\"%4\"><input type=\"hidden\" name=\"bakiye\" value=\"%5\">"
                 "<label for=\"kartsahibi\">Kart Sahibi</label>"
                 "<input id=\"kartsahibi\" name=\"kartsahibi\" maxlength=\"60\" value=\"%6\">"
                 "<label for=\"kartno\">Kart Numarası</label>"
                 "<input id=\"kartno\" name=\"kartno\" inputmode=\"numeric\" maxlength=\"23\" autocomplete=\"off\">"
                 "<label for=\"sktay\">Son Kullanma Tarihi (Ay / Yıl)</label><div class=\"ikili\">"
                 "<input id=\"sktay\" name=\"sktay\" inputmode=\"numeric\" maxlength=\"2\" placeholder=\"AA\" value=\"%7\">"
                 "<input id=\"sktyil\" name=\"sktyil\" inputmode=\"numeric\" maxlength=\"4\" placeholder=\"YYYY\""
                 " aria-label=\"Son Kullanma Yılı\" value=\"%8\"></div>"
                 "<label for=\"guvenlik\">Güvenlik Kodu</label>"
                 "<input id=\"guvenlik\" name=\"guvenlik\" type=\"password\" inputmode=\"numeric\" maxlength=\"4\""
                 " autocomplete=\"off\">"
                 "<label for=\"tutar\">Ödenecek Tutar (TL)</label><input id=\"tutar\" name=\"tutar\" value=\"%9\">")
                 .arg(kacis(belirtec), kacis(f.carino), kacis(f.sube), kacis(f.firmasi), kacis(f.bakiye),
                      kacis(f.kartSahibi), kacis(f.ay), kacis(f.yil), kacis(f.tutar));
    // The confirmation box appears only when the amount exceeded the balance or the box was
    // already ticked, and it keeps its tick.
    if (onaySor)
        govde += QStringLiteral("<label class=\"kutu\"><input type=\"checkbox\" name=\"onay\" value=\"1\"%1>"
                                "Tutar bakiyeden fazla, yine de ödemek istiyorum.</label>")
                     .arg(f.onay ? QStringLiteral(" checked") : QString());
    govde += QStringLiteral("<button type=\"submit\">Öde</button></form>");
    return web::html(web::sayfa(baslikYazisi(), govde),
                     hatalar.isEmpty() ? Durum::Ok : Durum::UnprocessableEntity);
}

web::Cevap OdemeSayfasi::ode(const web::Istek &req)
{
    const QUrlQuery q = web::formAlanlari(req);
    const Form f = Form::oku(q);
    const int carino = cariNo(f.carino);
    // Every refusal is logged with its reason and answered 403, with a link that reopens the form
    // from the account fields.
    auto reddet = [&](const QString &neden, const QString &mesaj) {
        if (m_gunluk)
            m_gunluk(QStringLiteral("web payment refused (account %1): %2").arg(carino).arg(neden));
        return web::html(web::sayfa(baslikYazisi(),
                                    QStringLiteral("<p class=\"hata\">%1 Ödeme alınmadı.</p>"
                                                   "<p><a href=\"%2\">Ödeme sayfasını yeniden aç</a></p>")
                                        .arg(kacis(mesaj), kacis(f.adres()))),
                         Durum::Forbidden);
    };
    if (!ayniSiteden(req))
        return reddet(QStringLiteral("posted from another site"),
                      QStringLiteral("Bu ödeme formu başka bir siteden gönderilemez."));

    const QString belirtec = alan(q, "belirtec").trimmed();
    const QString formOzeti = ozet(belirtec);
    QSqlDatabase d = m_store.db();
    QSqlQuery form = run(d, QStringLiteral("SELECT carino, verilis, sirano FROM sanalpos_formlari WHERE ozet = ?"),
                         {formOzeti});
    // A missing token, or a hash with no stored row, is refused.
    if (belirtec.isEmpty() || !form.next())
        return reddet(QStringLiteral("no valid form token"),
                      QStringLiteral("Ödeme formu geçersiz. Lütfen ödeme sayfasını yeniden açınız."));
    const int formCarino = form.value(0).toInt();
    const QDateTime verilis = zaman(form.value(1));
    const int onceki = form.value(2).toInt();
    form.finish();
    // A form already linked to a receipt shows that receipt and takes no new payment. This check
    // comes before the age check, so a late reload of a paid form still finds its receipt.
    if (onceki > 0)
        return sonucSayfasi(onceki, true);
    if (verilis.addSecs(kFormOmruDakika * 60) < QDateTime::currentDateTime())
        return reddet(QStringLiteral("form token expired"),
                      QStringLiteral("Ödeme formunun süresi dolmuş. Lütfen ödeme sayfasını yeniden açınız."));
    // The token must have been issued for the posted account, so changing the hidden carino does
    // not move the payment to another account.
    if (formCarino != carino)
        return reddet(QStringLiteral("form token of another account"),
                      QStringLiteral("Ödeme formu bu cari hesap için verilmemiş."));

    // Field errors are collected so the form shows all of them at once.
    QStringList hatalar;
    const std::optional<qint64> bakiye = bakiyeKurus(d, carino);
    if (!bakiye)
        hatalar << QStringLiteral("Cari hesap bulunamadı.");
    const QString kartSahibi = f.kartSahibi.simplified();
    if (kartSahibi.isEmpty())
        hatalar << QStringLiteral("Kart sahibinin adını yazınız.");
    else if (kartSahibi.size() > 60)
        hatalar << QStringLiteral("Kart sahibinin adı en çok 60 harf olabilir.");
    const QString kart = kartRakamlari(alan(q, "kartno"));
    if (kart.size() < 12 || kart.size() > 19)
        hatalar << QStringLiteral("Kart numarası 12 ile 19 arası rakamdan oluşmalıdır.");
    else if (!luhn(kart))
        hatalar << QStringLiteral("Kart numarası geçersiz; lütfen kontrol ediniz.");

    static const QRegularExpression ayBicimi(QStringLiteral("^[0-9]{1,2}$"));
    static const QRegularExpression yilBicimi(QStringLiteral("^[0-9]{2}(?:[0-9]{2})?$"));
    const QDate bugun = QDate::currentDate();
    const QString ayYazisi = f.ay.trimmed();
    const QString yilYazisi = f.yil.trimmed();
    const int ay = ayBicimi.match(ayYazisi).hasMatch() ? ayYazisi.toInt() : 0;
    int yil = yilBicimi.match(yilYazisi).hasMatch() ? yilYazisi.toInt() : 0;
    // A two-digit year is read as 20xx: 28 becomes 2028.
    if (yil > 0 && yilYazisi.size() == 2)
        yil += 2000;
    if (ay < 1 || ay > 12)
        hatalar << QStringLiteral("Son kullanma ayı 1 ile 12 arasında olmalıdır.");
    else if (yil < 2000 || yil > bugun.year() + 20)
        hatalar << QStringLiteral("Son kullanma yılı geçersiz (örnek: 2028 ya da 28).");
    else if (yil * 12 + ay < bugun.year() * 12 + bugun.month())
        hatalar << QStringLiteral("Kartın son kullanma tarihi geçmiş.");

    static const QRegularExpression kodBicimi(QStringLiteral("^[0-9]{3,4}$"));
    // The security code is only checked for 3 or 4 digits; it is neither stored nor shown again.
    if (!kodBicimi.match(alan(q, "guvenlik").trimmed()).hasMatch())
        hatalar << QStringLiteral("Güvenlik kodu 3 ya da 4 rakam olmalıdır.");

    const std::optional<qint64> tutar = kurusOku(f.tutar);
    bool onaySor = f.onay;
    if (!tutar)
        hatalar << QStringLiteral("Ödenecek tutarı geçerli bir sayı olarak yazınız (örnek: 1.500,00).");
    else if (*tutar <= 0)
        hatalar << QStringLiteral("Ödenecek tutar sıfırdan büyük olmalıdır.");
    else if (*tutar > kEnCokKurus)
        hatalar << QStringLiteral("Ödenecek tutar en çok %1 TL olabilir.").arg(paraKurus(kEnCokKurus));
    else if (bakiye && *tutar > *bakiye && !f.onay) {
        hatalar << QStringLiteral("Tutar bakiyeden fazla (bakiye: %1 TL). Yine de ödemek istiyor musunuz? "
                                  "Öyleyse kutuyu işaretleyip kart bilgilerini yeniden giriniz.")
                       .arg(paraKurus(*bakiye));
        onaySor = true;
    }
    if (!hatalar.isEmpty())
        return formSayfasi(f, belirtec, hatalar, onaySor);

    // The form is taken first: of two posts of it only one finds it unused.
    int sirano = 0;
    bool alinmis = false;
    // The claim, the account movement, the receipt, the collection line and the link to the
    // receipt are all written in one transaction.
    m_store.transaction([&](QSqlDatabase &t) {
        QSqlQuery al = run(t, QStringLiteral("UPDATE sanalpos_formlari SET sirano = -1 WHERE ozet = ? AND sirano = 0"),
                           {formOzeti});
        // No changed row means another post has already claimed this token, so nothing else is
        // written.
        if (al.numRowsAffected() != 1) {
            alinmis = true;
            return;
        }
        const QDateTime an = QDateTime::currentDateTime();
        const double tl = double(*tutar) / 100.0;
        const int saticino =
            scalar(t, QStringLiteral("SELECT saticino FROM cariler WHERE carino = ?"), {carino}, 0).toInt();
        // The payment is booked as alacak with borc 0, so the account's balance (borc - alacak)
        // drops by the amount.
        const int idno = insertReturningId(
            t,
            QStringLiteral("INSERT INTO cari_hareketler (carino, tarih, turadi, evrakno, borc, alacak, aciklama, vade,"
                           " saticino, siparisidno) VALUES (?, ?, ?, '', 0, ?, ?, 0, ?, 0) RETURNING idno"),
            {carino, an.toString(Qt::ISODate), QStringLiteral("Tahsilat"), tl,
             QStringLiteral("Sanal pos tahsilatı (test modu)"), saticino});
        sirano = insertReturningId(
            t,
            QStringLiteral("INSERT INTO sanalpos (idno, tarih, kartsahibi, kartno, banka, taksit, tutar, onaykodu)"
                           " VALUES (?, ?, ?, ?, ?, 1, ?, ?) RETURNING sirano"),
            {idno, an.toString(Qt::ISODate), turkceBuyuk(kartSahibi), maskeli(kart), QStringLiteral("Test Modu"), tl,
             rakamlar(6)});
        // The document number needs the receipt number from the insert above, so the movement is
        // first written with an empty one and updated here: receipt 42 gives SP000042.
        const QString evrak = QStringLiteral("SP%1").arg(sirano, 6, 10, QLatin1Char('0'));
        run(t, QStringLiteral("UPDATE cari_hareketler SET evrakno = ? WHERE idno = ?"), {evrak, idno});
        run(t,
            QStringLiteral("INSERT INTO tahsilat_satirlari (idno, tarih, turu, cins, vade, tutar, aciklama, evrakno,"
                           " ref, saat) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {idno, an.date().toString(Qt::ISODate), QStringLiteral("Tahsilat"), QStringLiteral("Kredi Kartı"),
             an.date().toString(Qt::ISODate), tl, QStringLiteral("Sanal pos ödemesi (test modu)"), evrak,
             QString(QStringLiteral("TEST-") + rakamlar(9)), an.time().toString(QStringLiteral("HH:mm"))});
        // Later posts and reloads of this form find the receipt through this link.
        run(t, QStringLiteral("UPDATE sanalpos_formlari SET sirano = ? WHERE ozet = ?"), {sirano, formOzeti});
    });
    // The post that lost the claim shows the receipt recorded for this token, marked as a repeat.
    if (alinmis) {
        return sonucSayfasi(
            scalar(d, QStringLiteral("SELECT sirano FROM sanalpos_formlari WHERE ozet = ?"), {formOzeti}, 0).toInt(),
            true);
    }
    if (m_gunluk)
        m_gunluk(QStringLiteral("web payment (test mode): account %1, receipt %2, %3 TL")
                     .arg(carino)
                     .arg(sirano)
                     .arg(paraKurus(*tutar)));
    return sonucSayfasi(sirano, false);
}

web::Cevap OdemeSayfasi::sonucSayfasi(int sirano, bool tekrar)
{
    // Loads the receipt joined with its account movement and its account; an unknown receipt
    // number is answered 404. tekrar chooses between the payment-taken message and the
    // not-taken-twice message.
    QSqlDatabase d = m_store.db();
    QSqlQuery q = run(d,
                      QStringLiteral("SELECT p.sirano, p.kartsahibi, p.kartno, p.tutar, p.onaykodu, h.evrakno, c.carikod,"
                                     " c.cariadi FROM sanalpos p JOIN cari_hareketler h ON h.idno = p.idno"
                                     " JOIN cariler c ON c.carino = h.carino WHERE p.sirano = ?"),
                      {sirano});
    if (!q.next())
        return web::html(web::sayfa(baslikYazisi(), QStringLiteral("<p class=\"hata\">Ödeme kaydı bulunamadı.</p>")),
                         Durum::NotFound);
    QString govde = testModuNotu();
    govde += tekrar ? QStringLiteral("<p class=\"hata\">Bu form ile ödeme daha önce alınmıştır; ödeme ikinci kez "
                                     "alınmadı.</p>")
                    : QStringLiteral("<p><b>Ödemeniz alınmıştır.</b> Tutar cari hesabınıza alacak olarak "
                                     "işlenmiştir.</p>");
    govde += QStringLiteral("<table><tr><td>Makbuz No:</td><td><b>%1</b></td></tr>"
                            "<tr><td>Tahsilat Evrak No:</td><td>%2</td></tr><tr><td>Cari:</td><td>%3 - %4</td></tr>"
                            "<tr><td>Kart Sahibi:</td><td>%5</td></tr><tr><td>Kart No:</td><td>%6</td></tr>"
                            "<tr><td>Onay Kodu:</td><td>%7</td></tr><tr><td>Tutar:</td><td><b>%8 TL</b></td></tr>"
                            "</table>")
                 .arg(q.value(0).toInt())
                 .arg(kacis(q.value(5).toString()), kacis(q.value(6).toString()), kacis(q.value(7).toString()),
                      kacis(q.value(1).toString()), kacis(q.value(2).toString()), kacis(q.value(4).toString()),
                      kacis(paraYazi(q.value(3).toDouble())));
    return web::html(web::sayfa(baslikYazisi(), govde));
}

} // namespace server::sanalpos
