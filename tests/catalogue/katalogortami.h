/*
 * Tests build a KatalogOrtami, define parts with stok, log in with oturumAc, then hand katalog()
 * to the page under test. The constructor points bagc at the server's host and port and swaps the
 * connection wait for one that does nothing; the destructor waits for background work and then
 * puts the old wait back. sunucuSepeti reads the cart straight from the server's methods, so
 * checks do not depend on the program's connection. StokListesiPenceresi puts a stock-list page
 * and its search controls in a shown window.
 */
#pragma once
// Shared fixture of the catalogue tests: an in-process server, the program's connection to it,
// a session record and a cart that loads from the server and records what was asked of it.

#include "catalogue/katalogbaglam.h"
#include "platform/widgets/busyindicator.h"
#include "catalogue/tstoklistesisayfasi.h"

#include "platform/dataset/clientdataset.h"
#include "platform/services/recorder.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "remote/sonuclar.h"
#include "remote/tservermethods1client.h"
#include "session/async.h"
#include "session/ortak.h"
#include "support/testsunucusu.h"
#include "support/resimkaydet.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QVBoxLayout>
#include <QToolButton>
#include <QLineEdit>
#include <QHBoxLayout>

// Holds references to the fixture's connection and session, so it must not outlive them.
class TestSepeti : public ISepetIslemleri {
public:
    TestSepeti(TSQLConnection &bagc, TSonucBilgisi &sbilgi) : m_bagc(bagc), m_sbilgi(sbilgi) {}

    data::ClientDataSet sepet;
    int yuklemeSayisi = 0;
    QList<int> degistirilenler;

    data::ClientDataSet &sepetVerisi() override { return sepet; }
    void SepetiYukle() override
    {
        // Counted before connecting, so a load whose connection fails still counts.
        ++yuklemeSayisi;
        // Loads over a clone of the shared connection; if BaglantiKur fails, the cart data is left
        // as it was.
        std::unique_ptr<TSQLConnection> klon = m_bagc.Clone();
        if (!BaglantiKur(*klon, 1))
            return;
        TServerMethods1Client proxy(klon->DBXConnection());
        // Fills sepet with the server's cart for the session's CARINO, decoded with the clone's
        // code page.
        PaketiYukle(sepet, proxy.SepetVer2(m_sbilgi.CARINO), klon->KodSayfasi);
    }
    // Only records the row number; nothing is sent to the server.
    void SepetSatiriDegistir(int sirano) override { degistirilenler << sirano; }

private:
    TSQLConnection &m_bagc;
    TSonucBilgisi &m_sbilgi;
};

struct SepetSatiri {
    int stokno = 0;
    double miktar = 0;
    double birimFiyat = 0;
};

class KatalogOrtami {
public:
    KatalogOrtami()
    {
        bagc.SetParam(QStringLiteral("HostName"), sunucu.host());
        bagc.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        // Keeps the wait it replaces in m_bekleme so the destructor can restore it.
        m_bekleme = BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
    }
    ~KatalogOrtami()
    {
        // Gives background work up to 10000 ms to end while the server and connection still exist;
        // the result is ignored.
        waitForBackgroundWork(10000);
        BaglantiBeklemesiAyarla(m_bekleme);
    }
    KatalogOrtami(const KatalogOrtami &) = delete;
    KatalogOrtami &operator=(const KatalogOrtami &) = delete;

    // A customer of the given role logs in.
    void oturumAc(int musteriTipi = 3, const std::vector<std::pair<QString, double>> &sepetSatirlari = {})
    {
        // `sepetSatirlari` pairs a stock code with a quantity; the server's row numbers for those
        // lines end up in sepetSiranolari.
        const auto m = sunucu.veri().musteri(QStringLiteral("DENEME OTOMOTİV"), sepetSatirlari, musteriTipi);
        sbilgi = sunucu.girisYap(m.bilgisayarId);
        sepetSiranolari = m.sepetSatirlari;
    }

    // Defaults to price 100 and a name of the code plus " PARÇA"; returns the new stock number.
    int stok(const QString &kod, double fiyat = 100, double kampfiyat = 0, int yeni = 0, const QByteArray &resim = {})
    {
        testsupport::StokTanimi s;
        s.kod = kod;
        s.adi = kod + QStringLiteral(" PARÇA");
        s.fiyat = fiyat;
        s.kampfiyat = kampfiyat;
        s.yeni = yeni;
        s.resim = resim;
        return sunucu.veri().stok(s);
    }

    // The cart as the server holds it now.
    QList<SepetSatiri> sunucuSepeti()
    {
        const server::ResultTable t = sunucu.yontemler().SepetVer2(sbilgi.CARINO);
        QList<SepetSatiri> out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << SepetSatiri{t.value(r, QStringLiteral("STOKNO")).toInt(), t.value(r, QStringLiteral("MIKTAR")).toDouble(),
                               t.value(r, QStringLiteral("BIRIMFIYAT")).toDouble()};
        return out;
    }

    // Connection, session and the test cart, with nullptr as the fourth member.
    TKatalogBaglam katalog() { return {bagc, sbilgi, &sepet, nullptr}; }

    static QByteArray jpeg(QSize size)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(QColor(0x20, 0x60, 0xA0));
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPG");
        return bytes;
    }

    services::Recorder kayit;
    testsupport::TestSunucusu sunucu;
    TSQLConnection bagc;
    TSonucBilgisi sbilgi;
    std::vector<int> sepetSiranolari;
    // Declared after bagc and sbilgi because it binds references to them, and members are built in
    // declaration order.
    TestSepeti sepet{bagc, sbilgi};

private:
    BaglantiBeklemesi m_bekleme;
};

// The search panel's controls around the stock-list page, as the main window has them; with
// `barkodDugmesi` also the "Barkod Modu" button.
struct StokListesiPenceresi {
    explicit StokListesiPenceresi(KatalogOrtami &o, bool barkodDugmesi = false)
    {
        auto *v = new QVBoxLayout(&w);
        auto *panel = new QHBoxLayout;
        araedit = new QLineEdit(&w);
        araedit->setObjectName(QStringLiteral("araedit"));
        ara = new QToolButton(&w);
        temizle = new QToolButton(&w);
        // Without the barcode button, dugme stays nullptr.
        dugme = barkodDugmesi ? new QToolButton(&w) : nullptr;
        gif = new widgets::BusyIndicator(&w);
        // Null entries are skipped, so the panel gets only the controls that exist.
        for (QWidget *c : std::initializer_list<QWidget *>{araedit, ara, temizle, dugme, gif})
            if (c)
                panel->addWidget(c);
        v->addLayout(panel);

        TStokListesiBaglam b{o.katalog()};
        b.araedit = araedit;
        b.SpeedButton2 = ara;
        b.SpeedButton1 = temizle;
        b.barkodModu = dugme;
        b.gifstokara = gif;
        // Both callbacks capture this, so the struct must stay where it was built for as long as
        // the page lives.
        b.sekmeBasligi = [this](const QString &t) { baslik = t; };
        b.sekmeyiAc = [this] { ++sekmeAcildi; };
        sayfa = new TStokListesiSayfasi(b, &w);
        v->addWidget(sayfa);
        w.resize(1300, 600);
        w.show();
        // On failure QVERIFY records it and returns from the constructor.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    QWidget w;
    QLineEdit *araedit;
    QToolButton *ara;
    QToolButton *temizle;
    QToolButton *dugme;
    widgets::BusyIndicator *gif;
    TStokListesiSayfasi *sayfa;
    // A marker text, so a test can tell whether the page ever set the tab title.
    QString baslik = QStringLiteral("(tasarım)");
    int sekmeAcildi = 0;
};

