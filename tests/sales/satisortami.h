/*
 * The constructor sets up in order: a Turkish default locale, connection parameters aimed at the
 * in-process server, an instant connection wait, remote notices, then two representatives and a
 * logged-in user. Tests then add customers with cari, orders with siparis and raw rows with sql,
 * all against the server's data. The destructor waits for background work before restoring the
 * previous wait. The object must therefore outlive anything a test starts through it.
 */
#pragma once
// Shared fixture of the representatives' tests: an in-process server, the program's connection,
// a representative with his customers, and orders in given states made the way the program
// makes them.

#include "core/store.h"
#include "platform/services/recorder.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/ortak.h"
#include "support/resimkaydet.h"
#include "support/testsunucusu.h"

#include <QLocale>
#include <QTest>

#include <utility>
#include <vector>

class SatisOrtami {
public:
    explicit SatisOrtami(int musteriTipi = 1)
    {
        // Set first so numbers format with a decimal comma; the report tests compare texts such as
        // "360,00".
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        bagc.SetParam(QStringLiteral("HostName"), sunucu.host());
        bagc.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        bagc.SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        // The old wait is kept in m_bekleme so the destructor can put it back.
        m_bekleme = BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
        auto &v = sunucu.veri();
        satici = v.satici(QStringLiteral("Ahmet Yılmaz"), QStringLiteral("0532 411 20 31"));
        digerSatici = v.satici(QStringLiteral("Ayşe Demir"));
        v.kullanici(QStringLiteral("TEMSILCI"), musteriTipi, 0, satici, QStringLiteral("PC-T"));
        bilgi = sunucu.girisYap(QStringLiteral("PC-T"));
        m_teslimat = v.teslimat();
    }
    ~SatisOrtami()
    {
        // Polls up to 1000 times at 10 ms each, about ten seconds, while processing events. It
        // then restores the wait whether or not the work finished.
        for (int i = 0; i < 1000 && !waitForBackgroundWork(0); ++i)
            QTest::qWait(10);
        BaglantiBeklemesiAyarla(m_bekleme);
    }
    SatisOrtami(const SatisOrtami &) = delete;
    SatisOrtami &operator=(const SatisOrtami &) = delete;

    int cari(const QString &kod, const QString &adi, int saticino = 0)
    {
        // A saticino of 0 means the fixture's own representative.
        return sunucu.veri().cari(kod, adi, saticino ? saticino : satici);
    }

    // An order of the customer in this state (2..7), given by the representative; its IDNO.
    int siparis(int carino, int durum, const QString &kod = QStringLiteral("A"), double miktar = 1)
    {
        // The basket is filled first. SiparisKaydet then runs on a copy of the logged-in session
        // whose CARINO is switched to the customer.
        sunucu.veri().sepet(carino, stokNo(kod), miktar);
        TSonucBilgisi s = bilgi;
        s.CARINO = carino;
        if (!sunucu.yontemler().SiparisKaydet(s, carino, m_teslimat.teslim, m_teslimat.kargoTuru, {}, s.Sirano,
                                               m_teslimat.firma))
            qFatal("the order was not taken");
        // The new order is taken as the highest idno. Its state is then forced to durum with a
        // direct UPDATE.
        const int idno = sql(QStringLiteral("SELECT MAX(idno) FROM siparisler")).toInt();
        sql(QStringLiteral("UPDATE siparisler SET durum = ? WHERE idno = ?"), {durum, idno});
        return idno;
    }

    int stokNo(const QString &kod)
    {
        return sunucu.veri().stokNo(kod, kod + QStringLiteral(" PARÇA"));
    }

    QVariant sql(const QString &komut, const QVariantList &degerler = {})
    {
        return sunucu.veri().sql(komut, degerler);
    }

    services::Recorder kayit;
    testsupport::TestSunucusu sunucu;
    TSQLConnection bagc;
    TSonucBilgisi bilgi;
    int satici = 0, digerSatici = 0;

private:
    testsupport::VeriInsasi::Teslimat m_teslimat;
    BaglantiBeklemesi m_bekleme;
};
