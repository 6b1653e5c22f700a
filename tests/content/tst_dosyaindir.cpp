/*
 * Tests the update download dialog Tdosyaindir against a local HttpYanitlayici server. The server
 * is rebuilt for every test and set as the download server in the global Kurulum.
 * services::Recorder captures process starts, exit codes and message boxes, so no real setup runs
 * and nothing blocks. The tests cover, in order: the announcement text, live progress followed by
 * the replace-and-launch step, every way a download can end, signature checking with and without a
 * configured key, and the pure helpers that parse Content-Length and scale the progress bar.
 */
#include "content/indirmeyaniti.h"
#include "content/tdosyaindir.h"
#include "platform/imza/imza.h"
#include "platform/services/recorder.h"
#include "session/httpyanitlayici.h"
#include "session/kurulum.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expected body.
QByteArray oku(const QString &yol)
{
    QFile f(yol);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a deterministic, non-constant byte pattern, so a single changed byte or a truncated copy
// shows up in a compare.
QByteArray ornekGovde(int boy)
{
    QByteArray b(boy, Qt::Uninitialized);
    for (int i = 0; i < boy; ++i)
        b[i] = char((i * 31 + 7) & 0xff);
    return b;
}

} // namespace

class TestDosyaIndir : public QObject {
    Q_OBJECT
    QTemporaryDir m_veri;
    HttpYanitlayici *m_sunucu = nullptr;
    imza::AnahtarCifti m_anahtar;

    // Writes a placeholder old setup, creating its folder first, so tests can tell whether the
    // file was removed or replaced. A failed QVERIFY here returns only from this helper.
    void eskiDosyaKoy()
    {
        QDir().mkpath(QFileInfo(Tdosyaindir::yerelDosya()).absolutePath());
        QFile f(Tdosyaindir::yerelDosya());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("eski kurulum");
    }

private Q_SLOTS:
    // Runs once before all tests; the environment and the locale must be in place before any
    // dialog is built.
    void initTestCase()
    {
        // Points the XDG data location at the temporary directory, so the folder listings below
        // see only files this run made.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_veri.path()));
        // The Turkish locale supplies the decimal comma and the leading percent sign seen in the
        // expected labels, such as "%50,00".
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // One key pair serves the whole run: signature_data signs with its private part and
        // configures its public part.
        m_anahtar = imza::yeniAnahtarCifti();
    }
    void init()
    {
        // A fresh server per test; the root URL gets a trailing slash so that the dialog's address
        // ends up as the server's /exe/KolvexSetup.exe.
        m_sunucu = new HttpYanitlayici;
        Kurulum k;
        k.indirmeSunucusu = m_sunucu->kok() + QLatin1Char('/');
        setKurulum(k);
    }
    void cleanup() { delete m_sunucu; }

    void announcement_data()
    {
        QTest::addColumn<int>("surum");
        QTest::addColumn<QString>("son");
        QTest::newRow("newer") << 6 << "Version: 6-5";
        QTest::newRow("older") << 4 << "Version: 4-5";
    }
    void announcement()
    {
        QFETCH(int, surum);
        QFETCH(QString, son);
        // The second argument is the version number, which reappears before "-5" in the label's
        // last line, as the two rows show.
        Tdosyaindir d(nullptr, surum);
        QCOMPARE(d.windowTitle(), QStringLiteral("Dosya İndir"));
        QCOMPARE(d.sLabel1->text(), QStringLiteral("Kolvex Otomotiv B2B Programının\nYeni versiyonu indirilecektir\n"
                                                   "Lütfen Bekleyiniz...!\n")
                                        + son);
        QCOMPARE(d.adres(), m_sunucu->adres(QStringLiteral("/exe/KolvexSetup.exe")));
        // Nothing starts until the dialog is shown.
        QVERIFY(!d.basladi);
    }

    // Half of a 3 MiB file has arrived: the label shows it in the locale's format; then the whole
    // file replaces the old one and is started with "/silent", and the program ends.
    void progressThenStart()
    {
        services::Recorder rec;
        eskiDosyaKoy();
        const QByteArray govde = ornekGovde(3 * 1048576);
        HttpYanitlayici::Adim a = HttpYanitlayici::yanit(govde);
        // The server stops after 1572864 bytes until devam() is called. 1572864 / 3145728 = 50%,
        // and 1572864 / 1048576 = 1.50 Mb, which gives the label below.
        a.bekletme = 1572864;
        m_sunucu->adimlar = {a};

        Tdosyaindir d(nullptr, 6);
        d.show();
        QTRY_COMPARE(d.bilgi->text(), QStringLiteral("Bilgi: %50,00  İndirilen: 1,50/3,00 Mb"));
        QCOMPARE(d.ProgressBar1->maximum(), 3 * 1048576);
        QCOMPARE(d.ProgressBar1->value(), 1572864);
        QVERIFY(d.basladi);
        QVERIFY(!QFile::exists(Tdosyaindir::yerelDosya())); // the old file goes before the download
        // A reject during the download is ignored, so the dialog stays visible.
        d.reject(); // no way out while it runs
        QVERIFY(d.isVisible());

        m_sunucu->devam();
        // QTRY polls until the recorded exit code appears, which is what ends the program after
        // the launch.
        QTRY_COMPARE(rec.exitCodes(), QList<int>{0});
        QCOMPARE(d.bilgi->text(), QStringLiteral("Bilgi: %100,00  İndirilen: 3,00/3,00 Mb"));
        QCOMPARE(rec.startedProcesses(), (QList<QStringList>{{Tdosyaindir::yerelDosya(), QStringLiteral("/silent")}}));
        QVERIFY(rec.messages().isEmpty());
        QVERIFY(oku(Tdosyaindir::yerelDosya()) == govde);
        QVERIFY(QFileInfo(Tdosyaindir::yerelDosya()).isExecutable());
        QVERIFY(!d.isVisible());

        // Only the first request is checked; it must ask for the setup path and carry these fixed
        // User-Agent and Accept-Language headers.
        const QByteArray istek = m_sunucu->istekler.first();
        QVERIFY(istek.startsWith("GET /exe/KolvexSetup.exe HTTP/1.1"));
        QVERIFY(istek.contains("Chrome/60.0.3112.32 Safari/537.36"));
        QVERIFY(istek.contains("Accept-Language: en-US,tr-TR;q=0.8,tr;q=0.6,en;q=0.4"));
    }

    // Only a complete successful answer is saved and started; anything else is reported and ends
    // the program with nothing started and no file left behind.
    void outcome_data()
    {
        QTest::addColumn<HttpYanitlayici::Adim>("adim");
        QTest::addColumn<bool>("basladi");
        QTest::addColumn<QString>("etiket");
        QTest::addColumn<QString>("hata");
        using H = HttpYanitlayici;
        // An 8-byte body is 100%, but 8 bytes round to 0,00 Mb.
        QTest::newRow("complete") << H::yanit("MZ-setup") << true << "Bilgi: %100,00  İndirilen: 0,00/0,00 Mb" << "";
        H::Adim uzunluksuz = H::yanit("MZ-setup");
        uzunluksuz.uzunlukYok = true;
        // Without Content-Length no percentage can be computed, so the label stays empty while the
        // download still succeeds.
        QTest::newRow("no length: label untouched") << uzunluksuz << true << "" << "";
        // The whole error page arrives, so the label reaches 100%, yet the 404 status is reported.
        QTest::newRow("error page") << H::yanit("<html>not found</html>", 404) << false
                                    << "Bilgi: %100,00  İndirilen: 0,00/0,00 Mb" << "Sunucu yanıtı: 404 Not Found";
        H::Adim eksik = H::yanit("MZ-yarim");
        eksik.duyurulan = 4000;
        // Announcing 4000 bytes and sending 8 gives 8 / 4000 = 0.2%, shown as "%0,20".
        QTest::newRow("cut short") << eksik << false << "Bilgi: %0,20  İndirilen: 0,00/0,00 Mb" << "";
        QTest::newRow("empty") << H::yanit("") << false << "" << "boş dosya";
        // A dropped connection gives an empty expected text, so only the message prefix and its
        // form are checked.
        QTest::newRow("connection dropped") << H::kapat() << false << "" << "";
    }
    void outcome()
    {
        QFETCH(HttpYanitlayici::Adim, adim);
        QFETCH(bool, basladi);
        QFETCH(QString, etiket);
        QFETCH(QString, hata);
        services::Recorder rec;
        eskiDosyaKoy();
        m_sunucu->adimlar = {adim};
        Tdosyaindir d(nullptr, 6);
        d.show();
        // Both the success path and every failure path end with exit code 0.
        QTRY_COMPARE(rec.exitCodes(), QList<int>{0});
        QCOMPARE(d.bilgi->text(), etiket);
        QCOMPARE(QFileInfo::exists(Tdosyaindir::yerelDosya()), basladi);
        if (basladi) {
            QCOMPARE(oku(Tdosyaindir::yerelDosya()), adim.govde);
            QCOMPARE(rec.startedProcesses().size(), 1);
            QVERIFY(rec.messages().isEmpty());
        } else {
            QVERIFY(rec.startedProcesses().isEmpty());
            QCOMPARE(rec.messages().size(), 1);
            const auto m = rec.messages().first();
            QVERIFY2(m.text.startsWith(QStringLiteral("Hata Oluştu !\r\nHata: ")), qPrintable(m.text));
            QVERIFY2(m.text.size() > 20 && m.text.contains(hata), qPrintable(m.text));
            QCOMPARE(m.icon, int(QMessageBox::Critical));
            QCOMPARE(m.buttons, QStringList{QStringLiteral("Tamam")});
        }
        QVERIFY(!d.isVisible());
        // An exact file count in the folder: one setup on success, and no partial or temporary
        // file on failure.
        QCOMPARE(QDir(QFileInfo(Tdosyaindir::yerelDosya()).absolutePath()).entryList(QDir::Files).size(), basladi ? 1 : 0);
    }

    // With a signing key configured the signature beside the setup is fetched first and the
    // setup runs only when it verifies; every other answer takes the error path, starts nothing
    // and leaves no file. Without a key the setup runs unchecked, as before.
    void signature_data()
    {
        QTest::addColumn<QList<HttpYanitlayici::Adim>>("adimlar");
        QTest::addColumn<QString>("anahtar");
        QTest::addColumn<qint64>("sinir");
        QTest::addColumn<bool>("basladi");
        QTest::addColumn<QString>("hata");
        QTest::addColumn<QStringList>("istekler");
        using H = HttpYanitlayici;
        // A 200000-byte setup, large enough to pass the 150000-byte limit used in the no-length
        // row.
        const QByteArray kurulum = ornekGovde(200000);
        const QByteArray imzaBaytlari = imza::imzala(
            m_anahtar.ozelPem, reinterpret_cast<const unsigned char *>(kurulum.constData()), std::size_t(kurulum.size()));
        const QString anahtar = QString::fromLatin1(imza::acikAnahtarMetni(m_anahtar.acikHam));
        // Each expected request line keeps the trailing space before "HTTP/", so ".exe " cannot
        // also match ".exe.sig ".
        const QStringList ikisi{"GET /exe/KolvexSetup.exe.sig ", "GET /exe/KolvexSetup.exe "};
        const QStringList imzaSadece{"GET /exe/KolvexSetup.exe.sig "};
        const QStringList kurulumSadece{"GET /exe/KolvexSetup.exe "};
        // Rows that do not test the size limit keep the dialog's normal limit.
        const qint64 normal = kEnBuyukKurulum;
        QByteArray bozuk = kurulum;
        // Flipping one bit at offset 123456 keeps the size but breaks the signature.
        bozuk[123456] = char(bozuk[123456] ^ 0x01);
        H::Adim cokBuyukDuyurulan = H::yanit("MZ");
        // 600 MiB is announced in the headers; with bekletme 0 the server sends no body, so
        // passing requires refusal on the headers alone.
        cokBuyukDuyurulan.duyurulan = 600LL * 1048576;
        cokBuyukDuyurulan.bekletme = 0; // the body never comes: refused on the headers alone
        H::Adim uzunluksuz = H::yanit(kurulum);
        uzunluksuz.uzunlukYok = true;

        QTest::newRow("good signature") << QList<H::Adim>{H::yanit(imzaBaytlari), H::yanit(kurulum)} << anahtar << normal
                                        << true << "" << ikisi;
        // The key may also be given as the public key PEM instead of the raw-key text.
        QTest::newRow("key as the public key file") << QList<H::Adim>{H::yanit(imzaBaytlari), H::yanit(kurulum)}
                                                    << QString::fromLatin1(m_anahtar.acikPem) << normal << true << "" << ikisi;
        QTest::newRow("flipped byte") << QList<H::Adim>{H::yanit(imzaBaytlari), H::yanit(bozuk)} << anahtar << normal
                                      << false << "Kurulum dosyasının imzası doğrulanamadı" << ikisi;
        QTest::newRow("no signature (404)") << QList<H::Adim>{H::yanit("<html>yok</html>", 404)} << anahtar << normal
                                            << false << "Kurulum dosyasının imzası alınamadı: Sunucu yanıtı: 404"
                                            << imzaSadece;
        // One byte short of the expected signature size is rejected before the setup is requested.
        QTest::newRow("signature of wrong size") << QList<H::Adim>{H::yanit(imzaBaytlari.left(63))} << anahtar << normal
                                                 << false << "imza dosyası geçersiz" << imzaSadece;
        QTest::newRow("signature dropped") << QList<H::Adim>{H::kapat()} << anahtar << normal << false
                                           << "Kurulum dosyasının imzası alınamadı" << imzaSadece;
        // An HTML body with status 200 is downloaded and then fails verification.
        QTest::newRow("html body") << QList<H::Adim>{H::yanit(imzaBaytlari), H::yanit("<html><body>Hata</body></html>")}
                                   << anahtar << normal << false << "Kurulum dosyasının imzası doğrulanamadı" << ikisi;
        QTest::newRow("html error page") << QList<H::Adim>{H::yanit(imzaBaytlari), H::yanit("<html>Hata</html>", 500)}
                                         << anahtar << normal << false << "Sunucu yanıtı: 500" << ikisi;
        // With a key set, a 2xx status other than 200 is refused, whereas the no-key row with 203
        // runs.
        QTest::newRow("status other than 200") << QList<H::Adim>{H::yanit(imzaBaytlari), H::yanit(kurulum, 203)}
                                               << anahtar << normal << false << "Sunucu yanıtı: 203" << ikisi;
        QTest::newRow("oversized, announced") << QList<H::Adim>{H::yanit(imzaBaytlari), cokBuyukDuyurulan} << anahtar
                                              << normal << false << "çok büyük" << ikisi;
        QTest::newRow("oversized, no length") << QList<H::Adim>{H::yanit(imzaBaytlari), uzunluksuz} << anahtar
                                              << qint64(150000) << false << "çok büyük" << ikisi;
        // An undecodable key fails before any request, hence the empty request list.
        QTest::newRow("key that does not decode") << QList<H::Adim>{H::yanit(kurulum)} << "bozuk anahtar" << normal
                                                  << false << "imza anahtarı" << QStringList{};
        QTest::newRow("no key: unsigned setup runs") << QList<H::Adim>{H::yanit(kurulum)} << "" << normal << true << ""
                                                     << kurulumSadece;
        QTest::newRow("no key: any 2xx runs") << QList<H::Adim>{H::yanit(kurulum, 203)} << "" << normal << true << ""
                                              << kurulumSadece;
        // The size limit applies even when no key is configured.
        QTest::newRow("no key: oversized") << QList<H::Adim>{cokBuyukDuyurulan} << "" << normal << false << "çok büyük"
                                           << kurulumSadece;
    }
    void signature()
    {
        QFETCH(QList<HttpYanitlayici::Adim>, adimlar);
        QFETCH(QString, anahtar);
        QFETCH(qint64, sinir);
        QFETCH(bool, basladi);
        QFETCH(QString, hata);
        QFETCH(QStringList, istekler);
        // Starts from the Kurulum set in init(), so the server address is kept and only the key
        // changes.
        Kurulum k = kurulum();
        k.imzaAnahtari = anahtar;
        setKurulum(k);
        services::Recorder rec;
        eskiDosyaKoy();
        m_sunucu->adimlar = adimlar;
        Tdosyaindir d(nullptr, 6);
        // Overrides the size limit for this dialog only; the no-length row lowers it to 150000 so
        // the 200000-byte body exceeds it while streaming.
        d.enBuyukBoyut = sinir;
        d.show();
        QTRY_COMPARE(rec.exitCodes(), QList<int>{0});
        // The requests in order (the network layer may repeat a request whose connection dropped).
        QStringList gelen;
        // Consecutive identical request lines collapse into one, so a repeated request after a
        // dropped connection counts once.
        for (const QByteArray &istek : std::as_const(m_sunucu->istekler)) {
            // Keeps the request line up to and including the space before " HTTP/", for example
            // "GET /exe/KolvexSetup.exe.sig ".
            const QString satir = QString::fromUtf8(istek.left(istek.indexOf(" HTTP/") + 1));
            if (gelen.isEmpty() || gelen.last() != satir)
                gelen << satir;
        }
        QCOMPARE(gelen, istekler);
        const QStringList dosyalar = QDir(QFileInfo(Tdosyaindir::yerelDosya()).absolutePath()).entryList(QDir::Files);
        if (basladi) {
            QVERIFY(rec.messages().isEmpty());
            QCOMPARE(rec.startedProcesses(), (QList<QStringList>{{Tdosyaindir::yerelDosya(), QStringLiteral("/silent")}}));
            QCOMPARE(oku(Tdosyaindir::yerelDosya()), adimlar.last().govde);
            // Only the setup remains in the folder; the signature is not left beside it.
            QCOMPARE(dosyalar, QStringList{QStringLiteral("KolvexSetup.exe")});
        } else {
            QVERIFY(rec.startedProcesses().isEmpty());
            QCOMPARE(rec.messages().size(), 1);
            const QString metin = rec.messages().first().text;
            QVERIFY2(metin.startsWith(QStringLiteral("Hata Oluştu !\r\nHata: ")) && metin.contains(hata), qPrintable(metin));
            QVERIFY2(dosyalar.isEmpty(), qPrintable(dosyalar.join(u' ')));
        }
        QVERIFY(!d.isVisible());
    }

    // The announced length and the progress bar for any size.
    void lengthAndProgress_data()
    {
        // Only a plain unsigned decimal, optionally surrounded by blanks, is accepted; every other
        // form yields -1.
        QTest::addColumn<QByteArray>("baslik");
        QTest::addColumn<qint64>("uzunluk");
        QTest::newRow("plain") << QByteArray("3145728") << qint64(3145728);
        QTest::newRow("blanks") << QByteArray(" 12 ") << qint64(12);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        QTest::newRow("missing") << QByteArray() << qint64(-1);
        QTest::newRow("signed") << QByteArray("-5") << qint64(-1);
        QTest::newRow("plus") << QByteArray("+5") << qint64(-1);
        QTest::newRow("two values") << QByteArray("5, 5") << qint64(-1);
        QTest::newRow("hex") << QByteArray("0x10") << qint64(-1);
        // 23 digits overflow a qint64 and yield -1, while 18 nines still fit and are kept.
        QTest::newRow("overflow") << QByteArray("99999999999999999999999") << qint64(-1);
        QTest::newRow("largest kept") << QByteArray("999999999999999999") << qint64(999999999999999999);
    }
    void lengthAndProgress()
    {
        QFETCH(QByteArray, baslik);
        QFETCH(qint64, uzunluk);
        QCOMPARE(IcerikUzunlugu(baslik), uzunluk);
        // Asks for the bar at the halfway point of the announced length.
        const IlerlemeCubugu c = IlerlemeHesapla(uzunluk / 2, uzunluk);
        // For an unknown (-1) or zero length the bar's maximum is 0.
        if (uzunluk <= 0) {
            QCOMPARE(c.enCok, 0);
            return;
        }
        QVERIFY(c.enCok > 0 && c.deger >= 0 && c.deger <= c.enCok);
        // The 1% tolerance lets the value and maximum be scaled to fit an int, as the 18-digit row
        // needs.
        QVERIFY(qAbs(double(c.deger) / c.enCok - 0.5) < 0.01);
    }
};

QTEST_MAIN(TestDosyaIndir)
#include "tst_dosyaindir.moc"
