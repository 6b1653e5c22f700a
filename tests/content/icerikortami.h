/*
 * The constructor does the setup in order: it sets the Turkish locale, aims a TSQLConnection at
 * the TestSunucusu with a 2000 ms connect timeout, installs a waiting function that returns at
 * once, and installs the remote notifications. It then creates one customer, logs in that
 * customer's computer id and keeps the session record in sbilgi. The destructor polls for
 * background work for up to about ten seconds (1000 × 10 ms) before restoring the saved waiting
 * function.
 */
#pragma once
// Shared fixture of the content tests: an in-process server, the program's connection to it and a
// logged-in customer; content is put straight into the server's database.

#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "session/async.h"
#include "session/ortak.h"
#include "support/testsunucusu.h"

#include <QBuffer>
#include <QImage>
#include <QLocale>
#include <QTest>

class IcerikOrtami {
public:
    IcerikOrtami()
    {
        // Decimal numbers then use a comma, as in the 1500,5 a content test expects.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        bagc.SetParam(QStringLiteral("HostName"), sunucu.host());
        bagc.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        bagc.SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        m_bekleme = BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
        const auto m = sunucu.veri().musteri(QStringLiteral("YILDIZ OTO"), {{QStringLiteral("FB-1"), 2}});
        sbilgi = sunucu.girisYap(m.bilgisayarId);
    }
    ~IcerikOrtami()
    {
        for (int i = 0; i < 1000 && !waitForBackgroundWork(0); ++i)
            QTest::qWait(10);
        BaglantiBeklemesiAyarla(m_bekleme);
    }
    IcerikOrtami(const IcerikOrtami &) = delete;
    IcerikOrtami &operator=(const IcerikOrtami &) = delete;

    // An announcement or advertisement row; the picture is stored as bytes.
    void ekle(const char *tablo, int sira, const QString &baslik, const QString &arama, const QByteArray &resim)
    {
        sunucu.veri().sql(QStringLiteral("INSERT INTO %1 (sira, baslik, arama, resim) VALUES (?, ?, ?, ?)")
                              .arg(QLatin1String(tablo)),
                          {sira, baslik, arama.isNull() ? QStringLiteral("") : arama, resim});
    }

    // A solid picture of the given size and colour, encoded in the Qt image format named by bicim.
    static QByteArray resim(const QSize &boy, const char *bicim, QColor renk = Qt::darkBlue)
    {
        QImage img(boy, QImage::Format_RGB32);
        img.fill(renk);
        QByteArray b;
        QBuffer tampon(&b);
        tampon.open(QIODevice::WriteOnly);
        img.save(&tampon, bicim);
        return b;
    }

    testsupport::TestSunucusu sunucu;
    TSQLConnection bagc;
    TSonucBilgisi sbilgi;

private:
    BaglantiBeklemesi m_bekleme;
};
