#include "content/tdosyaindir.h"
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

QByteArray oku(const QString &yol)
{
    QFile f(yol);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

    void eskiDosyaKoy()
    {
        QDir().mkpath(QFileInfo(Tdosyaindir::yerelDosya()).absolutePath());
        QFile f(Tdosyaindir::yerelDosya());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("eski kurulum");
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_veri.path()));
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    }
    void init()
    {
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
        Tdosyaindir d(nullptr, surum);
        QCOMPARE(d.windowTitle(), QStringLiteral("Dosya İndir"));
        QCOMPARE(d.sLabel1->text(), QStringLiteral("Kolvex Otomotiv B2B Programının\nYeni versiyonu indirilecektir\n"
                                                   "Lütfen Bekleyiniz...!\n")
                                        + son);
        QCOMPARE(d.adres(), m_sunucu->adres(QStringLiteral("/exe/KolvexSetup.exe")));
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
        a.bekletme = 1572864;
        m_sunucu->adimlar = {a};

        Tdosyaindir d(nullptr, 6);
        d.show();
        QTRY_COMPARE(d.bilgi->text(), QStringLiteral("Bilgi: %50,00  İndirilen: 1,50/3,00 Mb"));
        QCOMPARE(d.ProgressBar1->maximum(), 3 * 1048576);
        QCOMPARE(d.ProgressBar1->value(), 1572864);
        QVERIFY(d.basladi);
        QVERIFY(!QFile::exists(Tdosyaindir::yerelDosya())); // the old file goes before the download
        d.reject(); // no way out while it runs
        QVERIFY(d.isVisible());

        m_sunucu->devam();
        QTRY_COMPARE(rec.exitCodes(), QList<int>{0});
        QCOMPARE(d.bilgi->text(), QStringLiteral("Bilgi: %100,00  İndirilen: 3,00/3,00 Mb"));
        QCOMPARE(rec.startedProcesses(), (QList<QStringList>{{Tdosyaindir::yerelDosya(), QStringLiteral("/silent")}}));
        QVERIFY(rec.messages().isEmpty());
        QVERIFY(oku(Tdosyaindir::yerelDosya()) == govde);
        QVERIFY(QFileInfo(Tdosyaindir::yerelDosya()).isExecutable());
        QVERIFY(!d.isVisible());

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
        QTest::newRow("complete") << H::yanit("MZ-setup") << true << "Bilgi: %100,00  İndirilen: 0,00/0,00 Mb" << "";
        H::Adim uzunluksuz = H::yanit("MZ-setup");
        uzunluksuz.uzunlukYok = true;
        QTest::newRow("no length: label untouched") << uzunluksuz << true << "" << "";
        QTest::newRow("error page") << H::yanit("<html>not found</html>", 404) << false
                                    << "Bilgi: %100,00  İndirilen: 0,00/0,00 Mb" << "Sunucu yanıtı: 404 Not Found";
        H::Adim eksik = H::yanit("MZ-yarim");
        eksik.duyurulan = 4000;
        QTest::newRow("cut short") << eksik << false << "Bilgi: %0,20  İndirilen: 0,00/0,00 Mb" << "";
        QTest::newRow("empty") << H::yanit("") << false << "" << "boş dosya";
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
        QCOMPARE(QDir(QFileInfo(Tdosyaindir::yerelDosya()).absolutePath()).entryList(QDir::Files).size(), basladi ? 1 : 0);
    }
};

QTEST_MAIN(TestDosyaIndir)
#include "tst_dosyaindir.moc"
