#pragma once
// Every screen that calls the server, against each fault of the in-process server: the message
// the screen's rules give appears once, nothing waits longer than the time-outs, the data the
// screen held stays as its rules say, and the same action works once the server is back.
//
// A test executable gives a list of screens; ArizaTablosu::satirlar() makes one row per screen
// and fault, and ArizaTablosu::calistir() runs the row.

#include "app/tform1.h"

#include "catalogue/tstoklistesisayfasi.h"
#include "core/demodata.h"
#include "platform/dataset/clientdataset.h"
#include "platform/services/recorder.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/ortak.h"
#include "support/testsunucusu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>
#include <memory>

namespace arizatablosu {

enum class Ariza { Reddet, Beklet, Kopar, YaridaKes, SunucuHatasi, Bozuk };

inline QString arizaAdi(Ariza a)
{
    switch (a) {
    case Ariza::Reddet: return QStringLiteral("connection refused");
    case Ariza::Beklet: return QStringLiteral("stalled past the time-out");
    case Ariza::Kopar: return QStringLiteral("dropped before the answer");
    case Ariza::YaridaKes: return QStringLiteral("dropped in the middle of the answer");
    case Ariza::SunucuHatasi: return QStringLiteral("server error");
    case Ariza::Bozuk: return QStringLiteral("garbage answer");
    }
    return {};
}

inline const QList<Ariza> &arizalar()
{
    static const QList<Ariza> l{Ariza::Reddet, Ariza::Beklet, Ariza::Kopar, Ariza::YaridaKes, Ariza::SunucuHatasi,
                                Ariza::Bozuk};
    return l;
}

inline const QString kBaglanti = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
// In an expected message list: the error's own text, as the general error display shows it.
inline const QString kHataMetni = QStringLiteral("<hata metni>");
// The text of the server error the table injects.
inline const QString kSunucuMesaji = QStringLiteral("Arıza tablosu: sunucu çöktü");
// Client time-out of a call in these tests (milliseconds).
constexpr int kZamanAsimi = 700;

// One row's main window on the executable's server, logged in as a demo user.
class Ortam {
public:
    Ortam(testsupport::TestSunucusu &s, const QString &bilgisayarId) : sunucu(s)
    {
        form = std::make_unique<TForm1>();
        form->bagc.SetParam(QStringLiteral("HostName"), sunucu.host());
        form->bagc.SetParam(QStringLiteral("Port"), QString::number(sunucu.port()));
        form->bagc.SetParam(QStringLiteral("CommunicationTimeout"), QString::number(kZamanAsimi));
        form->sbilgi = sunucu.girisYap(bilgisayarId);
        form->sbilgi.Disip = QStringLiteral("85.105.1.2");
        form->RolDuzeniUygula();
        form->AnaBilgiYaz();
        form->resize(1350, 900);
        form->show();
        dagiticiKur();
    }
    ~Ortam()
    {
        arizayiKaldir();
        sakinles();
        form.reset();
        waitForBackgroundWork(20000);
    }
    Ortam(const Ortam &) = delete;
    Ortam &operator=(const Ortam &) = delete;

    void arizaKur(Ariza a, const QString &yontem)
    {
        switch (a) {
        case Ariza::Reddet: sunucu.baglantilariReddet(true); break;
        case Ariza::Beklet: sunucu.beklet(yontem); break;
        case Ariza::Kopar: sunucu.kopar(yontem); break;
        case Ariza::YaridaKes: sunucu.yaridaKes(yontem); break;
        case Ariza::SunucuHatasi: sunucu.hataVer(yontem, kSunucuMesaji); break;
        case Ariza::Bozuk: sunucu.bozukYanit(yontem); break;
        }
    }
    void arizayiKaldir()
    {
        sunucu.hatalariTemizle();
        sunucu.baglantilariReddet(false);
    }

    // Until no background work runs and its completions have run on this thread.
    bool sakinles(int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        int sakin = 0;
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (waitForBackgroundWork(0)) {
                if (++sakin >= 3)
                    return true;
            } else {
                sakin = 0;
            }
            QTest::qWait(10);
        }
        return false;
    }

    void sekmeyeGec(QWidget *sayfa)
    {
        form->sPageControl1->setCurrentWidget(form->sstoklistesi);
        form->sPageControl1->setCurrentWidget(sayfa);
    }
    QString sekmeBasligi(QWidget *sayfa) const
    {
        return form->sPageControl1->tabText(form->sPageControl1->indexOf(sayfa));
    }

    // Forgets what was shown; message boxes keep their default answer, other windows go to
    // `pencere`.
    void mesajlariSil()
    {
        kayit.clear();
        dagiticiKur();
    }

    testsupport::TestSunucusu &sunucu;
    services::Recorder kayit;
    std::unique_ptr<TForm1> form;
    Ariza ariza = Ariza::Reddet; // the fault of the row
    // The screen's own windows (not message boxes) while its action runs; nothing: closed.
    std::function<int(QDialog &)> pencere;

private:
    void dagiticiKur()
    {
        kayit.onNextDialog([this](QDialog &d) {
            dagiticiKur();
            if (auto *box = qobject_cast<QMessageBox *>(&d))
                return box->defaultButton() ? int(box->standardButton(box->defaultButton())) : int(QDialog::Rejected);
            return pencere ? pencere(d) : int(QDialog::Rejected);
        });
    }
};

struct Ekran {
    QString ad;
    QString yontem;                               // the method the fault hits
    QString bilgisayarId = QStringLiteral("DEMO-MUSTERI");
    std::function<void(Ortam &)> hazirla;         // the screen with its data loaded once
    std::function<void(Ortam &)> eylem;           // the action that calls the server
    QStringList baglantiYok;                      // messages when no connection can be opened
    QStringList cagriHatasi;                      // messages when the call fails
    std::function<QString(Ortam &)> veri;         // what the screen holds
    QString hataSonrasi;                          // what it holds after a failure (empty: as before)
    // Messages of the action once the server is back (nothing: any but a failure's).
    std::optional<QStringList> basariMesajlari = QStringList();
    std::function<void(Ortam &)> geriGelince;     // before the action is done again
    std::function<bool(Ortam &)> basarili;        // the action's effect once the server is back
};

// Expected and shown messages agree, kHataMetni standing for one error text of the fault.
inline bool mesajlarUyar(const QStringList &beklenen, const QStringList &gorulen, Ariza a)
{
    if (beklenen.size() != gorulen.size())
        return false;
    for (int i = 0; i < beklenen.size(); ++i) {
        if (beklenen[i] != kHataMetni) {
            if (beklenen[i] != gorulen[i])
                return false;
            continue;
        }
        if (gorulen[i].trimmed().isEmpty() || gorulen[i] == kBaglanti)
            return false;
        if (a == Ariza::SunucuHatasi && !gorulen[i].contains(kSunucuMesaji))
            return false;
    }
    return true;
}

class ArizaTablosu {
public:
    explicit ArizaTablosu(QList<Ekran> ekranlar) : m_ekranlar(std::move(ekranlar)) {}

    // Once per executable: the demo distributor on a server of the executable's own.
    void basla()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ayar.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_ayar.path()));
        BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        UzakBildirimleriniKur();
        widgets::applyTheme(*qApp);
        m_sunucu = std::make_unique<testsupport::TestSunucusu>();
        server::DemoSecenekleri secenek;
        secenek.parcaSayisi = 60;
        secenek.cariSayisi = 6;
        secenek.resimler = false;
        server::demoVerisiYukle(m_sunucu->store(), secenek);
    }
    void bitir() { m_sunucu.reset(); }
    testsupport::TestSunucusu &sunucu() { return *m_sunucu; }

    void satirlar() const
    {
        QTest::addColumn<int>("ekran");
        QTest::addColumn<int>("arizaNo");
        for (int e = 0; e < m_ekranlar.size(); ++e)
            for (Ariza a : arizalar())
                QTest::addRow("%s, %s", qPrintable(m_ekranlar[e].ad), qPrintable(arizaAdi(a))) << e << int(a);
    }

    void calistir()
    {
        QFETCH(int, ekran);
        QFETCH(int, arizaNo);
        const Ekran &e = m_ekranlar[ekran];
        const auto ariza = Ariza(arizaNo);
        testsupport::TestSunucusu &sunucu = *m_sunucu;
        Ortam o(sunucu, e.bilgisayarId);
        o.ariza = ariza;
        QVERIFY(QTest::qWaitForWindowExposed(o.form.get()));
        if (e.hazirla)
            e.hazirla(o);
        QVERIFY(o.sakinles());
        o.pencere = nullptr;
        QCOMPARE(o.kayit.messageTexts(), QStringList());
        const QString once = e.veri ? e.veri(o) : QString();

        o.arizaKur(ariza, e.yontem);
        QElapsedTimer sure;
        sure.start();
        e.eylem(o);
        QVERIFY(o.sakinles());
        o.pencere = nullptr;
        // Generous: a few calls, each ending at its time-out at the latest.
        QVERIFY2(sure.elapsed() < 8 * kZamanAsimi + 4000, qPrintable(QString::number(sure.elapsed())));
        const QStringList beklenen = ariza == Ariza::Reddet ? e.baglantiYok : e.cagriHatasi;
        const QStringList gorulen = o.kayit.messageTexts();
        QVERIFY2(mesajlarUyar(beklenen, gorulen, ariza),
                 qPrintable(QStringLiteral("expected [%1], shown [%2]")
                                .arg(beklenen.join(QStringLiteral(" | ")), gorulen.join(QStringLiteral(" | ")))));
        if (e.veri)
            QCOMPARE(e.veri(o), e.hataSonrasi.isEmpty() ? once : e.hataSonrasi);

        // The server is back: the same action works.
        o.arizayiKaldir();
        if (e.geriGelince) {
            e.geriGelince(o);
            QVERIFY(o.sakinles());
            o.pencere = nullptr;
        }
        o.mesajlariSil();
        const int cagriOnce = sunucu.cagriSayisi(e.yontem);
        e.eylem(o);
        QVERIFY(o.sakinles());
        QVERIFY(sunucu.cagriSayisi(e.yontem) > cagriOnce); // the action calls the method the fault hit
        if (e.basariMesajlari) {
            QCOMPARE(o.kayit.messageTexts(), *e.basariMesajlari);
        } else {
            const QStringList gosterilen = o.kayit.messageTexts();
            for (const QString &m : gosterilen)
                QVERIFY2(m != kBaglanti && !e.cagriHatasi.contains(m), qPrintable(m));
        }
        if (e.basarili)
            QVERIFY(e.basarili(o));
    }

private:
    QList<Ekran> m_ekranlar;
    QTemporaryDir m_ayar;
    std::unique_ptr<testsupport::TestSunucusu> m_sunucu;
};

} // namespace arizatablosu
