/*
 * Checks TAcilisIcerigi, the start-up content loader, against an IcerikOrtami server. Ekran builds
 * the widgets the loader writes to, and baglam hands them over together with a callback that
 * stores every tab title in basliklar under its IcerikSekmesi value. calistir runs the loader's
 * Adimlar one after another inside one Async job and waits up to 20 s for its Await callback. Each
 * test first puts settings, banners, advertisements, announcements and orders into the server,
 * then runs the loader and inspects the widgets, the titles and the dialogs the Recorder saw.
 * kisaSayi checks KisaSayi on its own.
 */
#include "content/tacilisicerigi.h"
#include "icerikortami.h"

#include "core/resimler.h"
#include "platform/services/recorder.h"
#include "platform/widgets/animatedpicture.h"
#include "platform/widgets/marquee.h"
#include "support/resimkaydet.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

// The controls the start-up content writes to, laid out as in the main window.
struct Ekran {
    Ekran()
    {
        auto *l = new QVBoxLayout(&pencere);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        ana = new widgets::AnimatedPicture(&pencere);
        // ana is fixed at 409 × 100 and starts with a yellow picture, so a test can tell from the
        // pixel at (5, 5) whether a banner replaced it.
        ana->setFixedSize(409, 100);
        ana->setPicture(varsayilan());
        ust = new widgets::AnimatedPicture(&pencere);
        // ust takes the height of what it shows: icerikIle expects 48 from an 800 × 48 banner, and
        // icerikYok expects 0 when there is none.
        ust->setAutoHeight(true);
        panel = new QFrame(&pencere);
        // panel starts at 40 with only haber visible; a lower banner makes alt visible and panel
        // taller.
        panel->setFixedHeight(40);
        auto *pl = new QVBoxLayout(panel);
        pl->setContentsMargins(0, 0, 0, 0);
        pl->setSpacing(0);
        alt = new widgets::Marquee(panel);
        alt->setVisible(false);
        haber = new widgets::Marquee(panel);
        haber->setFixedHeight(40);
        pl->addWidget(alt);
        pl->addWidget(haber);
        l->addWidget(ana);
        l->addWidget(ust);
        l->addStretch(1);
        l->addWidget(panel);
        pencere.resize(1000, 400);
    }
    static QPixmap varsayilan()
    {
        QPixmap p(409, 100);
        p.fill(Qt::yellow);
        return p;
    }
    TAcilisIcerigiBaglam baglam(IcerikOrtami &o)
    {
        TAcilisIcerigiBaglam b{o.bagc, o.sbilgi};
        b.sahip = &pencere;
        b.kayanyazi = haber;
        b.RxGIFAnimator1 = ana;
        b.RxGIFAnimator2 = ust;
        b.Panel5 = panel;
        b.RealTimeMarquee1 = alt;
        // A later title for the same tab replaces the earlier one.
        b.sekmeBasligi = [this](IcerikSekmesi s, const QString &baslik) { basliklar[int(s)] = baslik; };
        return b;
    }
    // Runs the steps as the start-up work does: in order, on a worker.
    static void calistir(TAcilisIcerigi &icerik)
    {
        const QList<std::function<void()>> adimlar = icerik.Adimlar();
        bool bitti = false;
        Async([adimlar] {
            for (const auto &a : adimlar)
                a();
        })->Await([&] { bitti = true; });
        // Keeps processing events while it waits, for up to 20000 ms.
        QTRY_VERIFY_WITH_TIMEOUT(bitti, 20000);
    }

    QWidget pencere;
    widgets::AnimatedPicture *ana = nullptr;
    widgets::AnimatedPicture *ust = nullptr;
    QFrame *panel = nullptr;
    widgets::Marquee *alt = nullptr;
    widgets::Marquee *haber = nullptr;
    QMap<int, QString> basliklar;
};

// Two frames, so that the banner animates.
QByteArray gif(int w, int h)
{
    QImage a(w, h, QImage::Format_RGB32), b(w, h, QImage::Format_RGB32);
    a.fill(Qt::darkBlue);
    b.fill(Qt::darkCyan);
    return server::gifYaz({a, b}, 50);
}

} // namespace

class TestAcilisIcerigi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void icerikIle()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        // The marquee text is expected with the tags dropped and &amp; turned into &.
        o.sunucu.store().setSetting(QStringLiteral("kayanyazi"), QStringLiteral("<b>Kolvex</b> duyuru &amp; haber"));
        o.sunucu.store().setContent(QStringLiteral("banner1"), gif(409, 100));
        o.sunucu.store().setContent(QStringLiteral("banner2"), gif(800, 48));
        // banner1 fills ana, banner2 fills the auto-height ust, and this 900 × 60 BMP fills the
        // lower marquee alt.
        o.sunucu.store().setContent(QStringLiteral("banner3"), IcerikOrtami::resim(QSize(900, 60), "BMP"));
        // Three advertisements give acilisAdet 3.
        for (int i = 1; i <= 3; ++i)
            o.ekle("reklamlar", i, QStringLiteral("Reklam %1").arg(i), QString(), IcerikOrtami::resim(QSize(60, 40), "JPEG"));
        o.ekle("duyurular", 1, QStringLiteral("Duyuru"), QStringLiteral("#YENİ#"), {});
        o.sunucu.veri().sql(QStringLiteral("UPDATE stoklar SET yeni = 1, kampfiyat = 50"));
        // The 1500.5 on this order line comes back as 1500,5 in the Bakiyeler title, written with
        // the Turkish decimal comma.
        const int idno = o.sunucu.veri().siparis(o.sbilgi.CARINO, 2);
        o.sunucu.veri().siparisSatiri(idno, o.sunucu.veri().stokNo(QStringLiteral("FB-1")), 3, 0, 1500.5);

        Ekran e;
        auto icerikp = std::make_shared<TAcilisIcerigi>(e.baglam(o));
        TAcilisIcerigi &icerik = *icerikp;
        Ekran::calistir(icerik);

        QCOMPARE(e.haber->text(), QStringLiteral("Kolvex duyuru & haber"));
        QVERIFY(e.haber->isRunning());
        QCOMPARE(e.ana->pictureSize(), QSize(409, 100));
        QVERIFY(e.ana->currentPixmap().toImage().pixelColor(5, 5) != QColor(Qt::yellow));
        QCOMPARE(e.ust->height(), 48);
        QVERIFY(e.alt->isVisibleTo(&e.pencere));
        QCOMPARE(e.alt->height(), 60);
        // 100 is haber's 40 plus the lower banner's 60.
        QCOMPARE(e.panel->height(), 100);
        QCOMPARE(icerik.acilisAdet(), 3);
        // BalonGetir writes after the advertisement count: its announcement count stays.
        QCOMPARE(e.basliklar.value(int(IcerikSekmesi::Sepet)), QStringLiteral("1=Sepet"));
        QCOMPARE(e.basliklar.value(int(IcerikSekmesi::Yeniler)), QStringLiteral("1=Yeni Stoklar"));
        QCOMPARE(e.basliklar.value(int(IcerikSekmesi::Kampanyali)), QStringLiteral("1=Kampanyalı"));
        QCOMPARE(e.basliklar.value(int(IcerikSekmesi::Duyurular)), QStringLiteral("1=Duyurular"));
        QCOMPARE(e.basliklar.value(int(IcerikSekmesi::Bakiyeler)), QStringLiteral("1500,5=Bakiyeler"));
        // The Recorder saw no dialog or message box.
        QVERIFY(kayit.shown().isEmpty());

        e.pencere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e.pencere));
        // Saves a picture of the filled window under the name acilis_icerigi.
        resimKaydet(&e.pencere, QStringLiteral("acilis_icerigi"));
    }

    void icerikYok()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        Ekran e;
        e.ust->load(gif(300, 30)); // an earlier strip goes away
        auto icerikp = std::make_shared<TAcilisIcerigi>(e.baglam(o));
        TAcilisIcerigi &icerik = *icerikp;
        Ekran::calistir(icerik);

        QCOMPARE(e.haber->itemCount(), 0);
        QVERIFY(e.haber->isRunning());
        QCOMPARE(e.ana->currentPixmap().toImage().pixelColor(5, 5), QColor(Qt::yellow)); // the default stays
        QCOMPARE(e.ust->height(), 0);
        QVERIFY(!e.alt->isVisibleTo(&e.pencere));
        QCOMPARE(e.panel->height(), 40);
        QCOMPARE(icerik.acilisAdet(), 0);
        // With nothing stored, the counts in the titles are 0.
        QCOMPARE(e.basliklar.value(int(IcerikSekmesi::Duyurular)), QStringLiteral("0=Duyurular"));
        QCOMPARE(e.basliklar.value(int(IcerikSekmesi::Bakiyeler)), QStringLiteral("0=Bakiyeler"));
        QVERIFY(kayit.shown().isEmpty());
    }

    // Pictures that are too short or do not decode keep what was shown, without a box.
    void bozukResimler_data()
    {
        QTest::addColumn<QByteArray>("ana");
        QTest::addColumn<QByteArray>("alt");
        QTest::addColumn<int>("panel");
        const QByteArray bmp = IcerikOrtami::resim(QSize(900, 60), "BMP");
        // The main banner decodes, but the lower one is cut to 10 bytes, so alt stays hidden and
        // panel keeps 40.
        QTest::newRow("lower banner of 10 bytes") << gif(409, 100) << bmp.left(10) << 40;
        QTest::newRow("11 bytes that are no picture") << QByteArray("GIF89a-bozuk") << bmp.left(11) << 40;
        // A lower banner that decodes still grows panel to 100, even though the main banner is
        // garbage.
        QTest::newRow("main banner garbage, lower fine") << QByteArray(500, 'x') << bmp << 100;
    }
    void bozukResimler()
    {
        QFETCH(QByteArray, ana);
        QFETCH(QByteArray, alt);
        QFETCH(int, panel);
        services::Recorder kayit;
        IcerikOrtami o;
        o.sunucu.store().setContent(QStringLiteral("banner1"), ana);
        o.sunucu.store().setContent(QStringLiteral("banner3"), alt);
        Ekran e;
        auto icerikp = std::make_shared<TAcilisIcerigi>(e.baglam(o));
        TAcilisIcerigi &icerik = *icerikp;
        Ekran::calistir(icerik);
        // Qt's own decoder sets the expectation: where it cannot read the main banner, the yellow
        // default must remain.
        const bool anaOkunur = !QImage::fromData(ana).isNull();
        QCOMPARE(e.ana->currentPixmap().toImage().pixelColor(5, 5) == QColor(Qt::yellow), !anaOkunur);
        QCOMPARE(e.panel->height(), panel);
        QVERIFY(kayit.shown().isEmpty());
    }

    // Each loader says once that it could not connect; nothing changes.
    void sunucuYok()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        // Every connection to the server is refused from here on.
        o.sunucu.baglantilariReddet(true);
        Ekran e;
        e.haber->setText(QStringLiteral("önceki haber"));
        auto icerikp = std::make_shared<TAcilisIcerigi>(e.baglam(o));
        TAcilisIcerigi &icerik = *icerikp;
        Ekran::calistir(icerik);
        // The messages may arrive after the steps finish, hence the waiting compare.
        QTRY_COMPARE(kayit.shown().size(), 6);
        for (const auto &m : kayit.shown())
            QCOMPARE(m.text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QCOMPARE(e.haber->text(), QStringLiteral("önceki haber"));
        QCOMPARE(icerik.acilisAdet(), 0);
        // No loader got as far as writing a tab title.
        QVERIFY(e.basliklar.isEmpty());
    }

    void kisaSayi_data()
    {
        QTest::addColumn<double>("deger");
        QTest::addColumn<QString>("metin");
        QTest::newRow("whole") << 1500.0 << QStringLiteral("1500");
        // No thousands separator appears, even in the Turkish locale.
        QTest::newRow("no grouping") << 1234567.25 << QStringLiteral("1234567,25");
        // In doubles 0.1 + 0.2 is 0.30000000000000004; rounding to 15 significant digits gives
        // 0,3.
        QTest::newRow("15 significant digits") << 0.1 + 0.2 << QStringLiteral("0,3");
        QTest::newRow("negative") << -12.5 << QStringLiteral("-12,5");
    }
    void kisaSayi()
    {
        QFETCH(double, deger);
        QFETCH(QString, metin);
        QCOMPARE(KisaSayi(deger), metin);
    }
};

QTEST_MAIN(TestAcilisIcerigi)
#include "tst_acilisicerigi.moc"
