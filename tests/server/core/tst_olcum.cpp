// Operations over the wire: the metrics page (its text format, its counters moving with calls,
// who may read it) and the log line of every call (its form, and what it never holds).

#include "server/core/hamhttp.h"
#include "support/veriinsasi.h"

#include "core/gunlukdosyasi.h"
#include "core/olcum.h"
#include "core/webside.h"
#include "core/yontemkaydi.h"

#include "platform/net/server.h"
#include "remote/baglanti.h"
#include "remote/tservermethods1client.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

using namespace server;

namespace {

// Login data for the seeded user; cagriSatiri checks that neither value ever appears in a log
// line.
const QString kBilgisayar = QStringLiteral("PC-OLCUM-4F7A21C9");
const QString kParola = QStringLiteral("Gizli-Parola-77");

using HttpCevap = hamhttp::HamCevap;

// One GET from the given local address; the server closes after the answer.
HttpCevap al(const QHostAddress &hedef, quint16 port, const QByteArray &yol,
             const QHostAddress &kaynak = QHostAddress::LocalHost)
{
    // A raw request with Connection: close, sent from the local address kaynak to hedef on the
    // given port.
    return hamhttp::ham(port, "GET " + yol + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", kaynak, hedef);
}

// The samples of a page in the text format, by "name{labels as written}"; a line that breaks
// the format fails the test (hata says which).
std::map<QString, double> coz(const QByteArray &sayfa, QString *hata)
{
    // A sample line is the metric name, an optional brace block of label="value" pairs (values may
    // escape backslash, quote and n), one space, and a value with no blanks. Group 2 is the whole
    // brace block and group 4 is the value.
    static const QRegularExpression ornek(
        QStringLiteral(R"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{((?:[a-zA-Z_][a-zA-Z0-9_]*="(?:[^"\\\n]|\\[\\"n])*",?)*)\})? (\S+)$)"));
    // A TYPE line must name one of the five metric types.
    static const QRegularExpression tur(QStringLiteral(R"(^# TYPE ([a-zA-Z_:][a-zA-Z0-9_:]*) (counter|gauge|histogram|summary|untyped)$)"));
    // HELP lines are accepted with any text and carry nothing into the result.
    static const QRegularExpression yardim(QStringLiteral(R"(^# HELP ([a-zA-Z_:][a-zA-Z0-9_:]*) .*$)"));
    std::map<QString, double> r;
    std::map<QString, QString> turler;
    // A page whose last line lacks its line feed is rejected as a whole.
    if (!sayfa.endsWith('\n')) {
        *hata = QStringLiteral("the page does not end with a line feed");
        return {};
    }
    // Empty lines are skipped, so blank lines between families are allowed.
    for (const QString &satir : QString::fromUtf8(sayfa).split(u'\n', Qt::SkipEmptyParts)) {
        QRegularExpressionMatch m;
        if ((m = tur.match(satir)).hasMatch()) {
            // A second TYPE for the same name breaks the format.
            if (turler.count(m.captured(1))) {
                *hata = QStringLiteral("TYPE twice: ") + satir;
                return {};
            }
            turler[m.captured(1)] = m.captured(2);
            continue;
        }
        if (yardim.match(satir).hasMatch())
            continue;
        m = ornek.match(satir);
        if (!m.hasMatch()) {
            *hata = QStringLiteral("not a sample: ") + satir;
            return {};
        }
        QString aile = m.captured(1);
        // Histogram series share the family of their base name. A suffix is chopped only while the
        // full name has no TYPE of its own, so "kolvex_call_duration_seconds_bucket" is checked
        // against "kolvex_call_duration_seconds".
        for (const char *son : {"_bucket", "_sum", "_count"})
            if (!turler.count(aile) && aile.endsWith(QLatin1String(son)))
                aile.chop(qsizetype(std::strlen(son)));
        // A sample whose family has no earlier TYPE line fails, so TYPE lines must come first.
        if (!turler.count(aile)) {
            *hata = QStringLiteral("a sample before its TYPE: ") + satir;
            return {};
        }
        const QString d = m.captured(4);
        bool ok = true;
        const double deger = d == QLatin1String("+Inf") ? qInf() : d.toDouble(&ok);
        if (!ok) {
            *hata = QStringLiteral("not a number: ") + satir;
            return {};
        }
        // The key is the name plus the brace block exactly as written, so the label order and
        // quoting must match the strings the tests look up.
        const QString anahtar = m.captured(1) + m.captured(2);
        // The same series appearing twice breaks the format.
        if (r.count(anahtar)) {
            *hata = QStringLiteral("a sample twice: ") + satir;
            return {};
        }
        r[anahtar] = deger;
    }
    return r;
}

// A missing series reads -1, which no counter can hold; fark clamps the before-value so that an
// absent series counts as 0.
double deger(const std::map<QString, double> &m, const QString &anahtar)
{
    const auto it = m.find(anahtar);
    return it == m.end() ? -1 : it->second;
}

} // namespace

// One database, one RPC server and one web side are shared by all tests of this class; counters
// therefore carry over between tests, which is why they compare differences.
class TestOlcum : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::GeciciVeritabani> db;
    std::unique_ptr<TServerMethods1> yontemler;
    olcum::Olcumler olcumler;
    net::MethodRegistry kayit;
    std::unique_ptr<net::Server> sunucu;
    std::unique_ptr<WebSitesi> web;
    quint16 webPort = 0;
    testsupport::VeriInsasi::Musteri musteri;
    int kullaniciNo = 0;

    // kilit guards satirlar, which the call log callback appends to and cagriSatirlari copies.
    // hataVer is atomic because the test sets it while the hook reads it.
    std::mutex kilit;
    QStringList satirlar;
    std::atomic<bool> hataVer{false};

    QStringList cagriSatirlari()
    {
        const std::lock_guard<std::mutex> l(kilit);
        return satirlar;
    }

    // Opens a new RPC connection to the server's port with a 5000 ms timeout. Dropping the
    // returned pointer closes it, which the tests rely on before reading the pool and connection
    // gauges.
    std::unique_ptr<TSQLConnection> baglanti()
    {
        auto b = std::make_unique<TSQLConnection>();
        b->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        b->SetParam(QStringLiteral("Port"), QString::number(sunucu->port()));
        b->SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("5000"));
        b->Open();
        return b;
    }

    // Returns an empty map when the status is not 200 or the Content-Type lacks "text/plain;
    // version=0.0.4". A parse error is printed and also yields the empty map coz returns, which
    // the tests catch with empty().
    std::map<QString, double> sayfa()
    {
        const HttpCevap c = al(QHostAddress::LocalHost, webPort, "/metrics");
        if (c.durum != 200 || !c.basliklar.contains("text/plain; version=0.0.4"))
            return {};
        QString hata;
        auto m = coz(c.govde, &hata);
        if (!hata.isEmpty())
            qWarning("%s", qPrintable(hata));
        return m;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The store backend is chosen by KOLVEX_TEST_STORE; with postgres but no cluster address,
        // the whole class is skipped.
        const bool postgres = qEnvironmentVariable("KOLVEX_TEST_STORE") == QLatin1String("postgres");
        if (postgres && testsupport::GeciciVeritabani::postgresAdresi().isEmpty())
            QSKIP("KOLVEX_TEST_PG is not set: no PostgreSQL cluster for the tests");
        db = std::make_unique<testsupport::GeciciVeritabani>(postgres);
        testsupport::VeriInsasi v(db->store());
        // Seeds one account, one user on it and a session; musteri keeps the numbers and the
        // session for the calls below.
        const int carino = v.cari(QStringLiteral("120.01"), QStringLiteral("ÖLÇÜM OTO"));
        kullaniciNo = v.kullanici(QStringLiteral("OLCUM"), 0, carino, 0, kBilgisayar, kParola);
        musteri.carino = carino;
        musteri.kullanici = kullaniciNo;
        musteri.oturum = v.oturum(kBilgisayar);
        yontemler = std::make_unique<TServerMethods1>(db->store());

        KayitSecenekleri s;
        s.olcumler = &olcumler;
        // Every handled call delivers one log line here; cagriSatiri counts them.
        s.cagriGunlugu = [this](const std::string &satir) {
            const std::lock_guard<std::mutex> l(kilit);
            satirlar << QString::fromStdString(satir);
        };
        // The hook runs with the method name and throws for KayanYaziGetir only while hataVer is
        // set, which is how the error counter is made to move.
        s.kanca = [this](const std::string &yontem) {
            if (yontem == "KayanYaziGetir" && hataVer)
                throw net::MethodError("deneme hatası");
        };
        yontemleriKaydet(kayit, *yontemler, s);
        sunucu = std::make_unique<net::Server>(kayit);
        sunucu->start();
        // The gauges read the store and the live connection count of this server through the
        // lambda.
        olcum::sunucuGostergeleri(olcumler, db->store(), [this]() { return sunucu->connectionCount(); });

        WebSecenekleri ws;
        ws.metrikler = [this]() { return olcumler.metin(); };
        // An empty option parses to the default rule. izin_data shows this default letting
        // loopback in, for example 127.0.0.2.
        ws.metrikIzni = [](const QHostAddress &a) { return olcum::Izin::coz({})->izinli(a); };
        web = std::make_unique<WebSitesi>(db->store(), QString(), web::Gunluk{}, ws);
        // Port 0 lets the system pick a free port; a result of 0 means listening failed.
        webPort = web->dinle(QHostAddress::LocalHost, 0);
        QVERIFY(webPort != 0);
    }

    void cleanupTestCase()
    {
        web.reset();
        sunucu.reset();
    }

    // The page parses as the text format; the counters, the histogram and the outbox move with
    // the calls.
    void sayaclarCagrilarlaArtar()
    {
        const auto once = sayfa();
        QVERIFY(!once.empty());
        // A value of 0 rather than -1 means the series already exists for SepetSayisi before any
        // call is made.
        QCOMPARE(deger(once, QStringLiteral("kolvex_calls_total{method=\"SepetSayisi\"}")), 0.0);
        QCOMPARE(deger(once, QStringLiteral("kolvex_db_pool_size")), double(db->store().havuzBoyutu()));
        // The start time must look like a Unix epoch time in seconds, not a small uptime.
        QVERIFY(deger(once, QStringLiteral("process_start_time_seconds")) > 1.6e9);

        {
            auto b = baglanti();
            TServerMethods1Client p(b->DBXConnection());
            QVERIFY(p.BuyukGetir(kBilgisayar)->Varmi);
            QCOMPARE(p.SepetSayisi(musteri.oturum), 0);
            QCOMPARE(p.SepetSayisi(musteri.oturum), 0);
            // hataVer is raised around this one call only, so only KayanYaziGetir records an
            // error.
            hataVer = true;
            QVERIFY_THROWS_EXCEPTION(std::exception, p.KayanYaziGetir());
            hataVer = false;
            // A password-change request returns 1 and leaves one waiting outbox entry of kind
            // request, which is checked below as a difference of 1.
            QCOMPARE(p.MailGonserCari(kBilgisayar, QStringLiteral("Şifre Değiştirme İsteği"), QStringLiteral("F"), {}, {},
                                      {}, {}, {}, {}, {}, {}, {}, QStringLiteral("OLCUM"), QStringLiteral("Yeni-Parola-88"),
                                      {}, {}),
                     1);
            const auto acik = sayfa();
            // While this connection is still open, the open-connection gauge must count it.
            QVERIFY(deger(acik, QStringLiteral("kolvex_connections_open")) >= 1);
        }

        const auto sonra = sayfa();
        QVERIFY(!sonra.empty());
        // After minus before, with an absent before-value (-1) taken as 0.
        auto fark = [&](const QString &k) { return deger(sonra, k) - std::max(0.0, deger(once, k)); };
        QCOMPARE(fark(QStringLiteral("kolvex_calls_total{method=\"BuyukGetir\"}")), 1.0);
        QCOMPARE(fark(QStringLiteral("kolvex_calls_total{method=\"SepetSayisi\"}")), 2.0);
        QCOMPARE(fark(QStringLiteral("kolvex_call_errors_total{method=\"SepetSayisi\"}")), 0.0);
        QCOMPARE(fark(QStringLiteral("kolvex_calls_total{method=\"KayanYaziGetir\"}")), 1.0);
        QCOMPARE(fark(QStringLiteral("kolvex_call_errors_total{method=\"KayanYaziGetir\"}")), 1.0);
        QCOMPARE(fark(QStringLiteral("kolvex_outbox_waiting{kind=\"request\"}")), 1.0);
        // These are absolute values, not differences: no mail entry is waiting, and no pool
        // connection is in use once the client has closed.
        QCOMPARE(deger(sonra, QStringLiteral("kolvex_outbox_waiting{kind=\"mail\"}")), 0.0);
        QCOMPARE(deger(sonra, QStringLiteral("kolvex_db_pool_in_use")), 0.0);

        // Every method's histogram: cumulative buckets ending in +Inf, equal to its count and
        // to its calls.
        const QString m = QStringLiteral("method=\"SepetSayisi\"");
        double onceki = 0;
        for (const double le : olcum::kKovalar) {
            // QString::arg(double) uses its shortest %g form, so the bucket labels must be written
            // in that spelling. A bucket missing under it reads -1 and fails the non-decreasing
            // check.
            const double n = deger(sonra, QStringLiteral("kolvex_call_duration_seconds_bucket{%1,le=\"%2\"}").arg(m).arg(le));
            QVERIFY2(n >= onceki, qPrintable(QString::number(le)));
            onceki = n;
        }
        const double sonsuz = deger(sonra, QStringLiteral("kolvex_call_duration_seconds_bucket{%1,le=\"+Inf\"}").arg(m));
        QVERIFY(sonsuz >= onceki);
        // The +Inf bucket must equal both _count and the calls counter for the method.
        QCOMPARE(sonsuz, deger(sonra, QStringLiteral("kolvex_call_duration_seconds_count{%1}").arg(m)));
        QCOMPARE(sonsuz, deger(sonra, QStringLiteral("kolvex_calls_total{%1}").arg(m)));
        QVERIFY(deger(sonra, QStringLiteral("kolvex_call_duration_seconds_sum{%1}").arg(m)) >= 0);
    }

    // One line per call in key=value form: who, what, how long, how much or which error; never
    // a password or the computer ID.
    void cagriSatiri()
    {
        {
            const std::lock_guard<std::mutex> l(kilit);
            // Clears earlier tests' lines so that only the four calls below are counted.
            satirlar.clear();
        }
        {
            auto b = baglanti();
            TServerMethods1Client p(b->DBXConnection());
            QVERIFY(p.BuyukGetir(kBilgisayar)->Varmi);
            QCOMPARE(p.SepetSayisi(musteri.oturum), 0);
            // A copy of the valid session with a wrong password; the call must throw and be logged
            // with error=access.
            TSonucBilgisi sahte = musteri.oturum;
            sahte.SIFRE = QStringLiteral("Yanlis-Parola-55");
            QVERIFY_THROWS_EXCEPTION(std::exception, p.SepetSayisi(sahte));
            p.SepetVer2(musteri.carino);
        }
        const QStringList s = cagriSatirlari();
        // Exactly one line per call, failed calls included.
        QCOMPARE(s.size(), 4);
        // The line format: a UTC timestamp with milliseconds, the method as one word, the loopback
        // peer, the user number or "-", milliseconds with one decimal, then optionally a rows or
        // bytes count or one of four error classes.
        static const QRegularExpression bicim(QStringLiteral(
            R"(^time=\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z event=call method=\w+ peer=127\.0\.0\.1 user=(\d+|-) ms=\d+\.\d( (rows|bytes)=\d+| error=(access|database|method|internal))?$)"));
        for (const QString &satir : s) {
            QVERIFY2(bicim.match(satir).hasMatch(), qPrintable(satir));
            // No line may hold either password or the computer ID.
            for (const QString &gizli : {kParola, QStringLiteral("Yanlis-Parola-55"), kBilgisayar})
                QVERIFY2(!satir.contains(gizli), qPrintable(satir));
        }
        // Blanks on both sides, so user=12 cannot match inside user=123.
        const QString u = QStringLiteral(" user=%1 ").arg(kullaniciNo);
        QVERIFY2(s[0].contains(QStringLiteral(" method=BuyukGetir ")) && s[0].contains(u) && s[0].contains(QStringLiteral(" bytes=")),
                 qPrintable(s[0]));
        QVERIFY2(s[1].contains(QStringLiteral(" method=SepetSayisi ")) && s[1].contains(u), qPrintable(s[1]));
        QVERIFY2(s[2].endsWith(QStringLiteral(" error=access")), qPrintable(s[2]));
        // Without a session record: the user bound to the address by the login.
        QVERIFY2(s[3].contains(QStringLiteral(" method=SepetVer2 ")) && s[3].contains(u), qPrintable(s[3]));
    }

    void kvDegeri_data()
    {
        QTest::addColumn<QString>("girdi");
        QTest::addColumn<QString>("cikti");
        QTest::newRow("plain") << "SepetVer2" << "SepetVer2";
        QTest::newRow("address") << "::ffff:10.1.2.3" << "::ffff:10.1.2.3";
        QTest::newRow("empty") << "" << "\"\"";
        QTest::newRow("blank") << "a b" << "\"a b\"";
        QTest::newRow("quote and backslash") << "a\"b\\c" << "\"a\\\"b\\\\c\"";
        QTest::newRow("line breaks") << "a\nb\r\tc" << "\"a\\nb\\r\\tc\"";
        QTest::newRow("other control") << QStringLiteral("a\x01z") << "\"a\\x01z\"";
        QTest::newRow("equals sign") << "k=v" << "\"k=v\"";
        QTest::newRow("UTF-8 as it is") << "ŞİMŞEK" << "ŞİMŞEK";
    }
    void kvDegeri()
    {
        QFETCH(QString, girdi);
        QFETCH(QString, cikti);
        // Goes through std::string both ways, as UTF-8 via toStdString and fromStdString.
        QCOMPARE(QString::fromStdString(kvDeger(girdi.toStdString())), cikti);
    }

    // Who may read the page: loopback always (unless off), plus the addresses and networks given.
    void izin_data()
    {
        QTest::addColumn<QString>("secenek");
        QTest::addColumn<QString>("adres");
        // An empty option and "loopback" both mean the default rule, which covers the whole of
        // 127/8, ::1 and IPv4-mapped loopback.
        QTest::addColumn<int>("beklenen"); // 1 let in, 0 refused, -1 the option is refused
        QTest::newRow("default, 127.0.0.1") << "loopback" << "127.0.0.1" << 1;
        QTest::newRow("default, 127.0.0.2") << "" << "127.0.0.2" << 1;
        QTest::newRow("default, ::1") << "loopback" << "::1" << 1;
        QTest::newRow("default, mapped loopback") << "loopback" << "::ffff:127.0.0.1" << 1;
        QTest::newRow("default, LAN") << "loopback" << "192.168.1.20" << 0;
        QTest::newRow("address") << "10.0.0.5" << "10.0.0.5" << 1;
        QTest::newRow("address, other") << "10.0.0.5" << "10.0.0.6" << 0;
        QTest::newRow("list and network") << "10.0.0.5, 10.1.0.0/16" << "10.1.200.3" << 1;
        QTest::newRow("network, mapped caller") << "10.1.0.0/16" << "::ffff:10.1.2.3" << 1;
        // Listing networks does not remove loopback; only "none" refuses 127.0.0.1.
        QTest::newRow("network keeps loopback") << "10.1.0.0/16" << "127.0.0.1" << 1;
        QTest::newRow("IPv6 network") << "fd00::/8" << "fd12::1" << 1;
        QTest::newRow("IPv6 network, other") << "fd00::/8" << "2001:db8::1" << 0;
        QTest::newRow("none") << "none" << "127.0.0.1" << 0;
        QTest::newRow("not an address") << "prometheus.local" << "127.0.0.1" << -1;
        // A /40 prefix is longer than the 32 bits of an IPv4 address, so the option itself is
        // refused.
        QTest::newRow("bad prefix") << "10.0.0.0/40" << "127.0.0.1" << -1;
        QTest::newRow("empty item") << "10.0.0.5,,10.0.0.6" << "127.0.0.1" << -1;
    }
    void izin()
    {
        QFETCH(QString, secenek);
        QFETCH(QString, adres);
        QFETCH(int, beklenen);
        QString hata;
        const std::optional<olcum::Izin> iz = olcum::Izin::coz(secenek, &hata);
        if (beklenen < 0) {
            QVERIFY(!iz);
            // A refused option's message must quote the offending text.
            QVERIFY(hata.contains(u'"'));
            return;
        }
        QVERIFY2(iz, qPrintable(hata));
        QCOMPARE(iz->izinli(QHostAddress(adres)), beklenen == 1);
    }

    // Over the wire: a caller the rule refuses gets 403 and no metrics; with the page off it
    // does not exist. The web side's seam decides on the caller's real address.
    void yabanciAdres_data()
    {
        QTest::addColumn<QString>("kural"); // "127.0.0.1 only", "default", "off"
        QTest::addColumn<QString>("kaynak");
        QTest::addColumn<int>("durum");
        QTest::newRow("let in") << "127.0.0.1 only" << "127.0.0.1" << 200;
        QTest::newRow("other address refused") << "127.0.0.1 only" << "127.0.0.2" << 403;
        QTest::newRow("page off") << "off" << "127.0.0.1" << 404;
        // A real address of this machine that is not loopback, when it has one.
        QString disAdres;
        // Keeps the last non-loopback, non-link-local IPv4 address; the row exists only on
        // machines that have one.
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
                disAdres = a.toString();
        if (!disAdres.isEmpty())
            QTest::newRow("default, non-loopback caller") << "default" << disAdres << 403;
    }
    void yabanciAdres()
    {
        QFETCH(QString, kural);
        QFETCH(QString, kaynak);
        QFETCH(int, durum);
        WebSecenekleri ws;
        if (kural != QLatin1String("off"))
            ws.metrikler = [this]() { return olcumler.metin(); };
        if (kural == QLatin1String("127.0.0.1 only"))
            ws.metrikIzni = [](const QHostAddress &a) { return a == QHostAddress(QStringLiteral("127.0.0.1")); };
        else
            ws.metrikIzni = [](const QHostAddress &a) { return olcum::Izin::coz({})->izinli(a); };
        // Each row gets its own web side on its own free port, separate from the fixture's one.
        WebSitesi w(db->store(), QString(), web::Gunluk{}, ws);
        // For the default rule the server listens on the external address itself, so the client
        // can bind that address and still reach it; the other rules listen on loopback.
        const QHostAddress dinlenen = kural == QLatin1String("default") ? QHostAddress(kaynak) : QHostAddress::LocalHost;
        const quint16 port = w.dinle(dinlenen, 0);
        QVERIFY(port != 0);
        const HttpCevap c = al(dinlenen, port, "/metrics", QHostAddress(kaynak));
        QCOMPARE(c.durum, durum);
        // The page body may carry metrics only when access was granted.
        QCOMPARE(c.govde.contains("kolvex_calls_total"), durum == 200);
    }
};

QTEST_MAIN(TestOlcum)
#include "tst_olcum.moc"
