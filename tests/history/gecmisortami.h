#pragma once
// Shared fixture of the history tests: an in-process server, the program's connection to it, a
// logged-in customer, orders made the way the program makes them (cart lines, then SiparisKaydet)
// and statement movements.

#include "history/gecmisbaglam.h"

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

class GecmisOrtami {
public:
    GecmisOrtami()
    {
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        bagc.SetParam(QStringLiteral("HostName"), sunucu.host());
        bagc.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        bagc.SetParam(QStringLiteral("ConnectTimeout"), QStringLiteral("2000"));
        m_bekleme = BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
    }
    ~GecmisOrtami()
    {
        for (int i = 0; i < 1000 && !waitForBackgroundWork(0); ++i)
            QTest::qWait(10);
        BaglantiBeklemesiAyarla(m_bekleme);
    }
    GecmisOrtami(const GecmisOrtami &) = delete;
    GecmisOrtami &operator=(const GecmisOrtami &) = delete;

    // A user of this kind logs in for the customer: a representative (1, 2) has chosen it.
    void musteriGirer(int musteriTipi = 0)
    {
        auto &v = sunucu.veri();
        if (musteriTipi == 1 || musteriTipi == 2) {
            const int satici = v.satici(QStringLiteral("Ahmet Yılmaz"));
            const int cari = v.cari(QStringLiteral("120.001"), QStringLiteral("YILDIZ OTO YEDEK PARÇA"), satici);
            v.kullanici(QStringLiteral("TEMSILCI"), musteriTipi, 0, satici, QStringLiteral("PC-T"));
            sbilgi = sunucu.girisYap(QStringLiteral("PC-T"));
            sbilgi.CARINO = cari;
        } else {
            sbilgi = sunucu.girisYap(v.musteri(QStringLiteral("YILDIZ OTO YEDEK PARÇA"), {}, musteriTipi).bilgisayarId);
        }
        m_teslimat = v.teslimat();
    }

    // An order of these lines (stock code, quantity) with the customer's note; its IDNO.
    int siparis(const std::vector<std::pair<QString, double>> &satirlar, const QString &not_ = {})
    {
        for (const auto &[kod, miktar] : satirlar)
            sunucu.veri().sepet(sbilgi.CARINO, stokNo(kod), miktar);
        if (!sunucu.yontemler().SiparisKaydet(sbilgi, sbilgi.CARINO, m_teslimat.teslim, m_teslimat.kargoTuru, not_,
                                               sbilgi.Sirano, m_teslimat.firma))
            qFatal("the order was not taken");
        return sql(QStringLiteral("SELECT MAX(idno) FROM siparisler")).toInt();
    }

    int stokNo(const QString &kod)
    {
        return sunucu.veri().stokNo(kod, kod + QStringLiteral(" PARÇA"));
    }

    // Runs SQL on the server's database; the first value of the first row.
    QVariant sql(const QString &komut, const QVariantList &degerler = {})
    {
        return sunucu.veri().sql(komut, degerler);
    }

    TGecmisBaglam baglam() { return TGecmisBaglam{bagc, sbilgi, nullptr}; }

    services::Recorder kayit;
    testsupport::TestSunucusu sunucu;
    TSQLConnection bagc;
    TSonucBilgisi sbilgi;

private:
    testsupport::VeriInsasi::Teslimat m_teslimat;
    BaglantiBeklemesi m_bekleme;
};
