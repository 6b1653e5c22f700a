// The card payment page over HTTP: what it reads from the query, what it refuses, and the one
// collection a payment leaves in the account's statement.

#include "support/veriinsasi.h"

#include "core/webside.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QtTest>

using namespace server;
using testsupport::GeciciVeritabani;
using testsupport::VeriInsasi;

namespace {

// The card number as a payer types it, with blanks; kKartRakam holds the same digits without them,
// and the log check in cleanupTestCase looks for both forms.
const QString kKart = QStringLiteral("4111 1111 1111 1111");
const QString kKartRakam = QStringLiteral("4111111111111111");

// Every Qt message of the run, to look for card numbers in.
QStringList g_mesajlar;
// Installed by initTestCase, this handler keeps only each message's text and does not pass it on
// to Qt's default handler, so Qt prints nothing while it is installed.
void mesajTopla(QtMsgType, const QMessageLogContext &, const QString &m) { g_mesajlar << m; }

// durum stays 0 when a reply carries no HTTP status, for example when bekle stopped waiting before
// the reply finished.
struct Cevap {
    int durum = 0;
    QString govde;
};

// A form body as a browser sends it: blanks as '+', everything else that is not plain encoded.
QByteArray govdeYap(const std::vector<std::pair<const char *, QString>> &alanlar)
{
    QByteArray out;
    // Fields are written in the vector's order, and names are not encoded, so they must be plain
    // ASCII.
    for (const auto &[ad, deger] : alanlar) {
        if (!out.isEmpty())
            out += '&';
        out += ad;
        out += '=';
        // Excluding ' ' from percent-encoding leaves blanks in place for the replace to turn into
        // '+'. A literal '+' is still encoded as %2B, so the server can tell it from a blank: "a
        // b&c+d" becomes "a+b%26c%2Bd".
        out += QUrl::toPercentEncoding(deger, " ").replace(' ', '+');
    }
    return out;
}

// Two years ahead keeps the default expiry in the future whatever month the tests run, so the
// default form never fails on its date.
QString gelecekYil() { return QString::number(QDate::currentDate().year() + 2); }

} // namespace

// One database and one web server serve every case; initTestCase creates them and cleanupTestCase
// releases them. Each case makes its own account with hesap, so per-account counts are not
// disturbed by other cases. Pages are fetched with al, and forms are posted with gonder and
// collected with bekle.
class TestSanalPos : public QObject {
    Q_OBJECT

    std::unique_ptr<GeciciVeritabani> db;
    std::unique_ptr<VeriInsasi> v;
    std::unique_ptr<TServerMethods1> m;
    std::unique_ptr<WebSitesi> web;
    // Every line the server passes to its log callback, kept for the checks in cleanupTestCase and
    // odemeEkstrede.
    QStringList gunluk;
    // Set in initTestCase from the port the system picks when the server listens on port 0.
    quint16 port = 0;
    QNetworkAccessManager nam;
    // Makes each account's code and name unique across cases: the third account gets "120.003" and
    // "TEST OTO 3".
    int sayac = 0;

    // Any value other than "postgres", or none, passes false to GeciciVeritabani.
    bool postgres() const { return qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres"); }

    QNetworkRequest istek(const QString &yol) const
    {
        // yol is appended as it stands, so callers must pass it already encoded.
        QNetworkRequest r(QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(yol)));
        // A stalled transfer is aborted after 10 s, so a server that hangs fails the case instead
        // of blocking the run.
        r.setTransferTimeout(10000);
        return r;
    }

    // The spy is made only for a reply that has not finished, because a finished signal that was
    // already emitted would never arrive and the wait would run its full 10 s. The reply is then
    // read whether or not it finished in time.
    static Cevap bekle(QNetworkReply *r)
    {
        if (!r->isFinished()) {
            QSignalSpy bitti(r, &QNetworkReply::finished);
            bitti.wait(10000);
        }
        Cevap c{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), QString::fromUtf8(r->readAll())};
        // Deletion is deferred to the event loop, which the next wait or the test's end runs.
        r->deleteLater();
        return c;
    }

    Cevap al(const QString &yol) { return bekle(nam.get(istek(yol))); }

    // The reply is returned unfinished so a caller can start several posts before waiting on any,
    // as ikinciGonderimOdemez does. With the empty default, no Origin header is sent.
    QNetworkReply *gonder(const QByteArray &govde, const QByteArray &origin = {})
    {
        QNetworkRequest r = istek(QStringLiteral("tarvokart.html"));
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        if (!origin.isEmpty())
            r.setRawHeader("Origin", origin);
        return nam.post(r, govde);
    }

    // A new account owing bakiye.
    int hesap(double bakiye)
    {
        // With this counter, a new account never reuses the code or name of an earlier one.
        ++sayac;
        const int no = v->cari(QStringLiteral("120.%1").arg(sayac, 3, 10, QLatin1Char('0')),
                               QStringLiteral("TEST OTO %1").arg(sayac));
        // A nonzero bakiye adds one movement dated ten days back, so hareketSayisi is 1 for such
        // an account before any payment.
        if (bakiye != 0)
            v->hareket(no, QDate::currentDate().addDays(-10), QStringLiteral("Satış Faturası"), bakiye, 0);
        return no;
    }

    static QString belirtec(const QString &sayfa)
    {
        // Compiled once for all calls. It captures the value of the hidden belirtec input; when
        // the page has no such input, captured(1) returns an empty string.
        static const QRegularExpression re(QStringLiteral("name=\"belirtec\" value=\"([^\"]+)\""));
        return re.match(sayfa).captured(1);
    }

    // The payment form of the account as the program opens it; its token.
    QString formAc(int carino)
    {
        // The query always claims a balance of 1.500,00, whatever the account really holds;
        // bakiyeUstu relies on this mismatch.
        const Cevap c = al(QStringLiteral("tarvokart.html?carino=%1&sube=MERKEZ&firmasi=TEST&bakiye=1.500,00").arg(carino));
        // QCOMPARE returns from the function it is in, so it is wrapped in a void lambda to be
        // usable in a function that returns a QString. After a failed compare, formAc still
        // returns whatever token the body holds.
        [&]() { QCOMPARE(c.durum, 200); }();
        return belirtec(c.govde);
    }

    // A correct form for the account, with changes.
    static QByteArray form(const QString &belirtec, int carino, const QString &tutar,
                           const std::vector<std::pair<const char *, QString>> &degisen = {})
    {
        // Defaults that form a payment expected to succeed: a future expiry, a three-digit code
        // and the balance the page was opened with.
        std::vector<std::pair<const char *, QString>> alanlar = {
            {"belirtec", belirtec},        {"carino", QString::number(carino)},
            {"sube", QStringLiteral("MERKEZ")}, {"firmasi", QStringLiteral("TEST")},
            {"bakiye", QStringLiteral("1.500,00")}, {"kartsahibi", QStringLiteral("Işıl Çelik")},
            {"kartno", kKart},             {"sktay", QStringLiteral("12")},
            {"sktyil", gelecekYil()},      {"guvenlik", QStringLiteral("123")},
            {"tutar", tutar},
        };
        // A change replaces the field of the same name, or is appended when no field has that
        // name, as "onay" is in bakiyeUstu. Changes are applied in order, so a later entry for a
        // name overrides an earlier one.
        for (const auto &[ad, deger] : degisen) {
            bool bulundu = false;
            for (auto &a : alanlar)
                if (qstrcmp(a.first, ad) == 0) {
                    a.second = deger;
                    bulundu = true;
                }
            if (!bulundu)
                alanlar.emplace_back(ad, deger);
        }
        return govdeYap(alanlar);
    }

    int odemeSayisi(int carino)
    {
        // Counts the payment records tied by idno to this account's movements, that is the
        // payments recorded for it.
        return v->sql(QStringLiteral("SELECT COUNT(*) FROM sanalpos p JOIN cari_hareketler h ON h.idno = p.idno"
                                     " WHERE h.carino = ?"),
                      {carino})
            .toInt();
    }
    int hareketSayisi(int carino)
    {
        // Includes the opening movement from hesap, so an account with one payment counts 2.
        return v->sql(QStringLiteral("SELECT COUNT(*) FROM cari_hareketler WHERE carino = ?"), {carino}).toInt();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skipping here skips every case, leaving web null, which cleanupTestCase checks.
        if (postgres() && GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
        // Installed before the store is made, so messages from setting up the database are
        // captured too.
        qInstallMessageHandler(mesajTopla);
        db = std::make_unique<GeciciVeritabani>(postgres());
        v = std::make_unique<VeriInsasi>(db->store());
        m = std::make_unique<TServerMethods1>(db->store());
        // Every case posts from this one address: no limit on posts here.
        WebSecenekleri secenekler;
        secenekler.dakikadaPost = 0;
        // Each log line the server emits is appended to gunluk.
        web = std::make_unique<WebSitesi>(db->store(), QString(), [this](const QString &s) { gunluk << s; }, secenekler);
        // dinle returns the bound port, and a result of 0 is taken as failure.
        port = web->dinle(QHostAddress::LocalHost, 0);
        QVERIFY(port > 0);
    }
    void cleanupTestCase()
    {
        if (!web)
            return; // skipped: no PostgreSQL cluster
        // The handler is removed first, so the checks below and their output are not themselves
        // collected.
        qInstallMessageHandler(nullptr);
        // Neither the server's log nor Qt's own messages carry a card number.
        const QString hepsi = gunluk.join(u'\n') + u'\n' + g_mesajlar.join(u'\n');
        // An empty log would let the check below pass without testing anything.
        QVERIFY(!gunluk.isEmpty());
        QVERIFY2(!hepsi.contains(kKartRakam) && !hepsi.contains(kKart), qPrintable(hepsi.left(2000)));
        // The objects made from db->store() are released before db itself.
        web.reset();
        m.reset();
        v.reset();
        db.reset();
    }

    // The program's query is read exactly, however the firm's name is encoded, and shown escaped;
    // the name survives the form's round trip too.
    void sorguOkunur_data()
    {
        QTest::addColumn<QString>("firma");
        QTest::addColumn<bool>("sorguNesnesi"); // encoded by QUrlQuery instead of percent-encoding all
        // Each name holds characters that change how a query is split or shown, such as '&', '=',
        // '#', '+', non-ASCII letters and HTML markup, and each is sent both ways.
        for (const char *f : {"A&B Oto", "x=y", "#1", "a+b", "Işık Oto Yedek Parça", "<b>\"Kalite\"</b>"}) {
            QTest::addRow("%s", f) << QString::fromUtf8(f) << false;
            QTest::addRow("%s (QUrlQuery)", f) << QString::fromUtf8(f) << true;
        }
    }
    void sorguOkunur()
    {
        QFETCH(QString, firma);
        QFETCH(bool, sorguNesnesi);
        const int carino = hesap(1500);
        QString yol;
        if (sorguNesnesi) {
            QUrlQuery q;
            q.addQueryItem(QStringLiteral("carino"), QString::number(carino));
            q.addQueryItem(QStringLiteral("sube"), QStringLiteral("MERKEZ"));
            // '&' and '#' in the value are written as %26 and %23 before adding, because QUrlQuery
            // would otherwise take them as delimiters.
            q.addQueryItem(QStringLiteral("firmasi"), QString(firma).replace(u'&', QStringLiteral("%26"))
                                                          .replace(u'#', QStringLiteral("%23")));
            q.addQueryItem(QStringLiteral("bakiye"), QStringLiteral("1.500,00"));
            yol = QStringLiteral("tarvokart.html?") + q.toString(QUrl::FullyEncoded);
        } else {
            // This path percent-encodes the whole name, and the balance's comma is sent as %2C.
            yol = QStringLiteral("tarvokart.html?carino=") + QString::number(carino) +
                  QStringLiteral("&sube=MERKEZ&firmasi=") + QString::fromLatin1(QUrl::toPercentEncoding(firma)) +
                  QStringLiteral("&bakiye=1.500%2C00");
        }
        const Cevap c = al(yol);
        QCOMPARE(c.durum, 200);
        // The name must come back HTML-escaped, both in the shown cell and in the hidden field
        // that carries it to the post.
        const QString kacisli = firma.toHtmlEscaped();
        QVERIFY2(c.govde.contains(QStringLiteral("<td><b>") + kacisli + QStringLiteral("</b></td>")), qPrintable(yol));
        QVERIFY(c.govde.contains(QStringLiteral("name=\"firmasi\" value=\"") + kacisli + u'"'));
        QVERIFY(c.govde.contains(QStringLiteral("<b>1.500,00 TL</b>")));
        QVERIFY(c.govde.contains(QStringLiteral("TEST MODU")));
        QVERIFY(c.govde.contains(QStringLiteral("value=\"1.500,00\""))); // the amount, from the server's balance

        // Back from a refused form (no security code), as a browser posts it.
        std::vector<std::pair<const char *, QString>> alanlar = {
            {"belirtec", belirtec(c.govde)}, {"carino", QString::number(carino)}, {"sube", QStringLiteral("MERKEZ")},
            {"firmasi", firma},             {"bakiye", QStringLiteral("1.500,00")}, {"kartsahibi", firma},
            {"kartno", kKart},              {"sktay", QStringLiteral("1")},        {"sktyil", gelecekYil()},
            {"tutar", QStringLiteral("10")},
        };
        const Cevap geri = bekle(gonder(govdeYap(alanlar)));
        // A refused form comes back with status 422, not as an error page.
        QCOMPARE(geri.durum, 422);
        QVERIFY(geri.govde.contains(QStringLiteral("<td><b>") + kacisli + QStringLiteral("</b></td>")));
        QVERIFY(geri.govde.contains(QStringLiteral("name=\"kartsahibi\" maxlength=\"60\" value=\"") + kacisli + u'"'));
        QCOMPARE(odemeSayisi(carino), 0);
    }

    // Each wrong value re-shows the form with its message and what was typed, except the card
    // number and the security code; nothing is recorded.
    void hatalar_data()
    {
        QTest::addColumn<QString>("alanAdi");
        QTest::addColumn<QString>("deger");
        QTest::addColumn<QString>("mesaj");
        // addMonths handles January by going back to December of the year before, so the "last
        // month" row is always a past date.
        const QDate gecenAy = QDate::currentDate().addMonths(-1);
        // Only the last digit differs from kKart, so the length is valid and only the check digit
        // fails.
        QTest::newRow("check digit") << "kartno" << "4111 1111 1111 1112" << "Kart numarası geçersiz";
        // Eleven and twenty digits fall on either side of the accepted 12 to 19 range, and a
        // letter gets the same message.
        QTest::newRow("11 digits") << "kartno" << "4111 1111 111" << "12 ile 19";
        QTest::newRow("20 digits") << "kartno" << "4111 1111 1111 1111 1111" << "12 ile 19";
        QTest::newRow("a letter") << "kartno" << "4111-1111-1111-111a" << "12 ile 19";
        QTest::newRow("month 13") << "sktay" << "13" << "1 ile 12";
        QTest::newRow("month 0") << "sktay" << "0" << "1 ile 12";
        QTest::newRow("year of 3 digits") << "sktyil" << "202" << "yılı geçersiz";
        QTest::newRow("last year") << "sktyil" << QString::number(QDate::currentDate().year() - 1)
                                   << "son kullanma tarihi geçmiş";
        // The two-digit form of last year must be read as a full year and found expired as well.
        QTest::newRow("last year, 2 digits") << "sktyil" << QString::number(QDate::currentDate().year() % 100 - 1)
                                             << "son kullanma tarihi geçmiş";
        // Month and year are sent together as "month/year", which hatalar splits at '/'.
        QTest::newRow("last month") << "sktay+sktyil"
                                    << QStringLiteral("%1/%2").arg(gecenAy.month()).arg(gecenAy.year())
                                    << "son kullanma tarihi geçmiş";
        QTest::newRow("code of 2") << "guvenlik" << "12" << "Güvenlik kodu";
        QTest::newRow("code of 5") << "guvenlik" << "12345" << "Güvenlik kodu";
        // A holder of blanks only counts as missing.
        QTest::newRow("no holder") << "kartsahibi" << "  " << "Kart sahibinin";
        QTest::newRow("zero") << "tutar" << "0,00" << "sıfırdan büyük";
        // A minus sign makes the amount invalid rather than not greater than zero.
        QTest::newRow("negative") << "tutar" << "-5" << "geçerli bir sayı";
        QTest::newRow("letters") << "tutar" << "12a" << "geçerli bir sayı";
        QTest::newRow("three decimals") << "tutar" << "10,505" << "geçerli bir sayı";
        QTest::newRow("bad grouping") << "tutar" << "1.50.00" << "geçerli bir sayı";
        QTest::newRow("too much") << "tutar" << "20.000.000,00" << "en çok";
    }
    void hatalar()
    {
        QFETCH(QString, alanAdi);
        QFETCH(QString, deger);
        QFETCH(QString, mesaj);
        const int carino = hesap(1500);
        const QString b = formAc(carino);
        const QByteArray alan = alanAdi.toLatin1();
        // 987 is posted as the code so the check below can show the code is not echoed. For a
        // guvenlik row, the row's value comes later in the list and overrides 987, so 987 is never
        // posted and the check is left out.
        std::vector<std::pair<const char *, QString>> degisen = {{"guvenlik", QStringLiteral("987")}};
        // This row replaces the whole list, so it posts the default code "123".
        if (alan == "sktay+sktyil")
            degisen = {{"sktay", deger.section(u'/', 0, 0)}, {"sktyil", deger.section(u'/', 1, 1)}};
        else
            degisen.emplace_back(alan.constData(), deger);
        const Cevap c = bekle(gonder(form(b, carino, QStringLiteral("100,00"), degisen)));
        QCOMPARE(c.durum, 422);
        QVERIFY2(c.govde.contains(mesaj, Qt::CaseInsensitive), qPrintable(c.govde));
        QCOMPARE(odemeSayisi(carino), 0);
        // Only the opening movement exists: a refused form writes nothing to the account.
        QCOMPARE(hareketSayisi(carino), 1);
        // The card number and the code are not shown again; the rest is.
        QVERIFY(!c.govde.contains(QStringLiteral("4111")));
        if (alan != "guvenlik")
            QVERIFY(!c.govde.contains(QStringLiteral("987")));
        QVERIFY(c.govde.contains(QStringLiteral("<input id=\"kartno\" name=\"kartno\" inputmode=\"numeric\" "
                                                "maxlength=\"23\" autocomplete=\"off\">")));
        // The amount is echoed unless the amount itself is the wrong field.
        if (alan != "tutar")
            QVERIFY(c.govde.contains(QStringLiteral("value=\"100,00\"")));
        // The token survives a refused post, so the corrected post below is accepted with it.
        QCOMPARE(belirtec(c.govde), b);

        // The same form, put right, pays.
        const Cevap duzgun = bekle(gonder(form(b, carino, QStringLiteral("100,00"))));
        QCOMPARE(duzgun.durum, 200);
        QCOMPARE(odemeSayisi(carino), 1);
    }

    // Amounts and card numbers in the forms people type them.
    void gecerliDegerler_data()
    {
        QTest::addColumn<QString>("tutar");
        QTest::addColumn<QString>("kart");
        QTest::addColumn<QString>("yil");
        // alacak is the expected total of the account's alacak column, and maske is the masked
        // card shown and stored.
        QTest::addColumn<double>("alacak");
        QTest::addColumn<QString>("maske");
        const QString buYil = QString::number(QDate::currentDate().year());
        QTest::newRow("Turkish") << "1.500,00" << kKart << gelecekYil() << 1500.0 << "4111 11** **** 1111";
        QTest::newRow("kuruş of one digit") << "1500,5" << "5555-5555-5555-4444" << gelecekYil() << 1500.5
                                           << "5555 55** **** 4444";
        QTest::newRow("decimal point") << "99.90" << "4012888888881881" << gelecekYil() << 99.9 << "4012 88** **** 1881";
        // The mask shows groups of four from the left. This 15-digit number ends in a group of
        // three, and only its last four digits show: "**** **** ***0 005". A sixteen-digit number
        // shows its first six and last four digits.
        QTest::newRow("thousands only") << "2.250" << "378282246310005" << gelecekYil() << 2250.0 << "**** **** ***0 005";
        // The current month with this year's two-digit form is still valid, and a trailing " TL"
        // is accepted.
        QTest::newRow("with TL") << "2.500,00 TL" << kKart << buYil.right(2) << 2500.0 << "4111 11** **** 1111";
    }
    void gecerliDegerler()
    {
        QFETCH(QString, tutar);
        QFETCH(QString, kart);
        QFETCH(QString, yil);
        QFETCH(double, alacak);
        QFETCH(QString, maske);
        // A balance of 2500 is at least every row's amount, so no row needs the over-balance
        // confirmation.
        const int carino = hesap(2500);
        const Cevap c = bekle(gonder(form(formAc(carino), carino, tutar,
                                          {{"kartno", kart},
                                           {"sktay", QString::number(QDate::currentDate().month())},
                                           {"sktyil", yil}})));
        QVERIFY2(c.durum == 200, qPrintable(c.govde));
        QVERIFY(c.govde.contains(maske));
        // The expected sum equals the amount paid, so the opening movement adds nothing to alacak.
        QCOMPARE(v->sql(QStringLiteral("SELECT SUM(alacak) FROM cari_hareketler WHERE carino = ?"), {carino}).toDouble(),
                 alacak);
        // The account has one payment, so MAX returns its stored card.
        QCOMPARE(v->sql(QStringLiteral("SELECT MAX(p.kartno) FROM sanalpos p JOIN cari_hareketler h ON h.idno = p.idno"
                                       " WHERE h.carino = ?"),
                        {carino})
                     .toString(),
                 maske);
    }

    // A payment is one collection through the virtual POS: in the statement, with its
    // collection lines and its receipt, and only the masked card stored.
    void odemeEkstrede()
    {
        const int carino = hesap(1500);
        // Posted as a browser posts it from the page: with the page's origin.
        const Cevap c = bekle(gonder(form(formAc(carino), carino, QStringLiteral("1.500,00")),
                                     QStringLiteral("http://127.0.0.1:%1").arg(port).toLatin1()));
        QCOMPARE(c.durum, 200);
        QVERIFY(c.govde.contains(QStringLiteral("Ödemeniz alınmıştır")));
        // If the page shows no receipt number, toInt gives 0, which the next check rejects.
        const int sirano = QRegularExpression(QStringLiteral("Makbuz No:</td><td><b>(\\d+)</b>"))
                               .match(c.govde)
                               .captured(1)
                               .toInt();
        QVERIFY(sirano > 0);
        QVERIFY(c.govde.contains(QStringLiteral("4111 11** **** 1111")));
        QVERIFY(!c.govde.contains(kKartRakam) && !c.govde.contains(kKart));

        // Row 0 is the opening movement and row 1 the payment, and paying the full 1500 brings the
        // balance to 0.
        const ResultTable e = m->CariEkstreVer(carino);
        QCOMPARE(e.rowCount(), 2);
        QCOMPARE(e.value(1, QStringLiteral("TURADI")).toString(), QStringLiteral("Tahsilat"));
        QCOMPARE(e.value(1, QStringLiteral("BORC")).toDouble(), 0.0);
        QCOMPARE(e.value(1, QStringLiteral("ALACAK")).toDouble(), 1500.0);
        QCOMPARE(e.value(1, QStringLiteral("BAKIYE")).toDouble(), 0.0);
        const QString evrak = e.value(1, QStringLiteral("EVRAK")).toString();
        // The payment's document number must be set and must be shown on the receipt page.
        QVERIFY(!evrak.isEmpty());
        QVERIFY(c.govde.contains(evrak));
        const int idno = e.value(1, QStringLiteral("IDNO")).toInt();

        const ResultTable t = m->Tahsilat(idno);
        QCOMPARE(t.rowCount(), 1);
        QCOMPARE(t.value(0, QStringLiteral("Türü")).toString(), QStringLiteral("Tahsilat"));
        QCOMPARE(t.value(0, QStringLiteral("Cins")).toString(), QStringLiteral("Kredi Kartı"));
        QCOMPARE(t.value(0, QStringLiteral("Tutar")).toDouble(), 1500.0);
        QCOMPARE(t.value(0, QStringLiteral("EvrakNo")).toString(), evrak);

        // The receipt number found from the movement's idno must match the one on the page.
        QCOMPARE(m->SanalposSiranoVer(idno), sirano);
        qint64 boy = 0;
        const QByteArray pdf = m->SAnalPosPdfVer(sirano, boy);
        QVERIFY(pdf.startsWith("%PDF"));
        // SAnalPosPdfVer also reports the PDF's size through boy, which must equal the bytes
        // returned.
        QCOMPARE(boy, qint64(pdf.size()));

        // Nothing stored holds the card number or the code.
        QSqlDatabase d = db->store().db();
        QSqlQuery q = run(d, QStringLiteral("SELECT p.kartsahibi, p.kartno, h.aciklama, s.aciklama, s.ref"
                                            " FROM sanalpos p JOIN cari_hareketler h ON h.idno = p.idno"
                                            " JOIN tahsilat_satirlari s ON s.idno = p.idno WHERE p.sirano = ?"),
                          {sirano});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("IŞIL ÇELİK"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("4111 11** **** 1111"));
        // "1111 1111" is the middle of the typed number, which the mask hides, so none of the five
        // columns may contain it.
        for (int i = 0; i < 5; ++i)
            QVERIFY(!q.value(i).toString().contains(QStringLiteral("1111 1111")));
        // The server's most recent log line names the receipt.
        QVERIFY(gunluk.last().contains(QStringLiteral("receipt %1").arg(sirano)));
    }

    // The same form sent twice at once, and then again (a reload), pays once.
    void ikinciGonderimOdemez()
    {
        const int carino = hesap(1500);
        const QByteArray govde = form(formAc(carino), carino, QStringLiteral("500"));
        // Both posts are started before either is awaited, so the server can receive them at the
        // same time.
        QNetworkReply *bir = gonder(govde);
        QNetworkReply *iki = gonder(govde);
        const Cevap c1 = bekle(bir);
        const Cevap c2 = bekle(iki);
        QCOMPARE(c1.durum, 200);
        QCOMPARE(c2.durum, 200);
        // The != makes this an exclusive or: exactly one of the two replies says the payment was
        // already received.
        QVERIFY(c1.govde.contains(QStringLiteral("daha önce alınmıştır")) !=
                c2.govde.contains(QStringLiteral("daha önce alınmıştır")));
        // A third post of the same body, as a reload sends it, is told the same.
        const Cevap c3 = bekle(gonder(govde));
        QVERIFY(c3.govde.contains(QStringLiteral("daha önce alınmıştır")));
        QCOMPARE(odemeSayisi(carino), 1);
        // Two movements: the opening one and a single payment.
        QCOMPARE(hareketSayisi(carino), 2);
    }

    // A form without a token of this page for this account, an old one, or one posted from
    // another site is refused and pays nothing.
    void gecersizForm_data()
    {
        QTest::addColumn<QString>("durum");
        QTest::newRow("no token") << "yok";
        QTest::newRow("made-up token") << "uydurma";
        QTest::newRow("token of another account") << "baska";
        QTest::newRow("expired") << "eski";
        QTest::newRow("from another site") << "baskaSite";
        QTest::newRow("unknown account") << "bilinmeyen";
    }
    void gecersizForm()
    {
        QFETCH(QString, durum);
        const int carino = hesap(1500);
        QString b = formAc(carino);
        int gonderilen = carino;
        // By default the post carries the page's own origin, so only the baskaSite row changes it.
        QByteArray origin = QStringLiteral("http://127.0.0.1:%1").arg(port).toLatin1();
        if (durum == QLatin1String("yok"))
            b.clear();
        else if (durum == QLatin1String("uydurma"))
            b = QStringLiteral("A").repeated(43);
        else if (durum == QLatin1String("baska"))
            b = formAc(hesap(1500));
        else if (durum == QLatin1String("eski"))
            v->sql(QStringLiteral("UPDATE sanalpos_formlari SET verilis = ?"),
                   {QDateTime::currentDateTime().addSecs(-31 * 60).toString(Qt::ISODate)});
        else if (durum == QLatin1String("baskaSite"))
            origin = QByteArrayLiteral("http://kotu.example");
        else if (durum == QLatin1String("bilinmeyen"))
            gonderilen = carino + 1000;
        // Counted over the whole table, since a refused post must add no movement to any account.
        const int toplam = v->sql(QStringLiteral("SELECT COUNT(*) FROM cari_hareketler")).toInt();
        const Cevap c = bekle(gonder(form(b, gonderilen, QStringLiteral("100")), origin));
        QCOMPARE(c.durum, 403);
        QVERIFY(c.govde.contains(QStringLiteral("Ödeme alınmadı")));
        QCOMPARE(v->sql(QStringLiteral("SELECT COUNT(*) FROM cari_hareketler")).toInt(), toplam);
        // The number of forms with a nonzero sirano must equal the number of payments, so a
        // refusal leaves no form marked as paid.
        QCOMPARE(v->sql(QStringLiteral("SELECT COUNT(*) FROM sanalpos_formlari WHERE sirano <> 0")).toInt(),
                 v->sql(QStringLiteral("SELECT COUNT(*) FROM sanalpos")).toInt());
    }

    // More than the balance is paid only when the payer confirms it; the balance is the
    // server's, whatever the page was opened with.
    void bakiyeUstu()
    {
        const int carino = hesap(1000);
        // The page claims 1.500,00, but the server's balance of 1000 is what the 1200 payment is
        // checked against.
        const QString b = formAc(carino); // opened with "bakiye=1.500,00"
        const Cevap sor = bekle(gonder(form(b, carino, QStringLiteral("1.200,00"))));
        QCOMPARE(sor.durum, 422);
        QVERIFY(sor.govde.contains(QStringLiteral("bakiyeden fazla (bakiye: 1.000,00 TL)")));
        QVERIFY(sor.govde.contains(QStringLiteral("type=\"checkbox\" name=\"onay\"")));
        QCOMPARE(odemeSayisi(carino), 0);

        // The same token with onay=1 confirms the payment, which then pays.
        const Cevap ode = bekle(gonder(form(b, carino, QStringLiteral("1.200,00"), {{"onay", QStringLiteral("1")}})));
        QCOMPARE(ode.durum, 200);
        QCOMPARE(odemeSayisi(carino), 1);
        // A balance of 1000 minus a payment of 1200 leaves -200.
        QCOMPARE(m->CariEkstreVer(carino).value(1, QStringLiteral("BAKIYE")).toDouble(), -200.0);
    }

    // An unknown account gets the page as before, without a form.
    void bilinmeyenHesap()
    {
        // The firm name carries an encoded "<b>", which must be shown escaped. The page is still
        // served with status 200 but has no form.
        const Cevap c = al(QStringLiteral("tarvokart.html?carino=99999&sube=MERKEZ&firmasi=ACME%20%3Cb%3E&bakiye=1.500,00"));
        QCOMPARE(c.durum, 200);
        QVERIFY(c.govde.contains(QStringLiteral("<b>99999</b>")));
        QVERIFY(c.govde.contains(QStringLiteral("ACME &lt;b&gt;")));
        QVERIFY(c.govde.contains(QStringLiteral("Cari hesap bulunamadı")));
        QVERIFY(!c.govde.contains(QStringLiteral("<form")));
    }
};

// QTEST_MAIN supplies main(), which runs every private slot in order, each _data function feeding
// the slot of the same name.
QTEST_MAIN(TestSanalPos)
#include "tst_sanalpos.moc"
