// The account statement against the in-process server: the running balance over the server's
// rows, the document windows a movement opens, and "PDF Al" against a server whose receipt
// streams are exact, short or empty.

#include "ekstresekmesi.h"
#include "gecmisortami.h"

#include "history/tayrinti_fatura.h"
#include "history/tayrinti_tahsilat.h"
#include "history/tcariekstresayfasi.h"

#include "platform/grid/datagrid.h"
#include "platform/net/server.h"
#include "platform/net/servermethods.h"
#include "platform/widgets/busyindicator.h"
#include "session/kimlik.h"
#include "session/ttoplampaneli.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// EkstreSekmesi with a helper that opens the document of one movement.
struct Sekme : EkstreSekmesi {
    using EkstreSekmesi::EkstreSekmesi;
    // Focuses the movement with this IDNO and asks for its document.
    void incele(int idno)
    {
        data::ClientDataSet &e = sayfa->EKSTRE();
        // Locate moves the current record to the IDNO, and RecNo hands that record to the grid as
        // its focused row.
        QVERIFY(e.Locate(QStringLiteral("IDNO"), idno));
        QVERIFY(sayfa->cxGrid5->setFocusedRow(e.RecNo()));
        // H1 asks for the document of the focused movement. The dialog, if any, is handled by the
        // handler set with onNextDialog.
        sayfa->H1->trigger();
    }
};

// A server with only the receipt method: the stream carries `bayt` bytes and announces `boy`.
struct MakbuzSunucusu {
    net::MethodRegistry reg;
    std::unique_ptr<net::Server> server;
    int bayt = 0;
    qint64 boy = 0;
    MakbuzSunucusu()
    {
        using namespace dsnap::dbx;
        // The out parameter at index 1 announces `boy`, while the returned stream holds `bayt` '%'
        // bytes, so the two can be set to disagree.
        reg.add("TServerMethods1.SAnalPosPdfVer", {net::in("sirano", Int32), net::out("boy", Int64)},
                net::returns(BinaryBlob), [this](net::CallContext &c) {
                    c.set(1, dsnap::Value(std::int64_t(boy)));
                    c.setResult(dsnap::Value(dsnap::Stream{std::string(std::size_t(bayt), '%')}));
                });
        // The server listens on a port that pdfAl reads through port().
        server = std::make_unique<net::Server>(reg, net::ServerOptions{});
        server->start();
    }
};

} // namespace

class TestEkstre : public QObject {
    Q_OBJECT

    QTemporaryDir m_ev;

private Q_SLOTS:
    void initTestCase()
    {
        // The documents folder lies in the test's own home.
        qputenv("HOME", QFile::encodeName(m_ev.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_ev.path() + QStringLiteral("/.config")));
    }

    void bakiyeVeBelgeler()
    {
        GecmisOrtami o;
        o.musteriGirer();
        veri(o);
        Sekme s(o);
        QVERIFY(s.goster());
        data::ClientDataSet &e = s.sayfa->EKSTRE();
        QStringList bakiyeler;
        for (int r = 0; r < e.RecordCount(); ++r)
            bakiyeler << e.displayText(r, e.FieldByName(QStringLiteral("BAKIYE")).Index()) + QLatin1Char('|')
                             + e.value(r, e.FieldByName(QStringLiteral("D")).Index()).toString();
        // Balances: 100, then +240 makes 340, -340 makes 0 with a blank side, the 50 overpaid
        // gives -50 "A", and the Tediye brings it back to 0.
        QCOMPARE(bakiyeler, (QStringList{"100,00|B", "340,00|B", "0,00| ", "-50,00|A", "0,00| "}));
        // Sorting stays off because the running balance reads right only in the server's row
        // order.
        QVERIFY(!s.sayfa->cxGrid5->options().sorting);
        resimKaydet(&s.w, QStringLiteral("cari_ekstre"));

        // An invoice: its lines, the server's totals and the header.
        QStringList fatura;
        // The handler receives the next dialog shown, and returning Accepted ends it.
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &f = static_cast<Tayrinti_fatura &>(d);
            fatura = {f.windowTitle(), QString::number(f.fatura.RecordCount()), f._evrakcinsi->text(),
                      f._vadegun->text(), f.Panel6->aratoplaml->text(), f.Panel6->geneltoplaml->text()};
            f.show();
            resimKaydet(&f, QStringLiteral("ayrinti_fatura"));
            return int(QDialog::Accepted);
        });
        s.incele(m_fatura);
        // Two lines of 100 give the subtotal of 200, and the 20 tax raises it to 240.
        QCOMPARE(fatura, (QStringList{"Evrak Ayrıntısı", "2", "Satış Faturası", "30", "200,00", "240,00"}));

        // A card collection offers its receipt; a transfer does not.
        for (const auto &[idno, pdf] : {std::pair{m_kart, true}, std::pair{m_havale, false}}) {
            // Both start at values that fail the checks, so a dialog that never appears is caught.
            bool dugme = !pdf;
            int satir = -1;
            o.kayit.onNextDialog([&](QDialog &d) {
                auto &t = static_cast<Tayrinti_tahsilat &>(d);
                dugme = !t.belgeyaz->isHidden();
                satir = t.TAH.RecordCount();
                t.show();
                resimKaydet(&t, QStringLiteral("ayrinti_tahsilat"));
                return int(QDialog::Accepted);
            });
            s.incele(idno);
            QCOMPARE(dugme, pdf);
            QCOMPARE(satir, 1);
        }

        // A carried-over balance has no document.
        const int gosterilen = int(o.kayit.shown().size());
        // A Devir opens no dialog, so the count of shown dialogs stays the same.
        s.incele(m_devir);
        QCOMPARE(int(o.kayit.shown().size()), gosterilen);
    }

    void pdfAl_data()
    {
        QTest::addColumn<int>("bayt");
        QTest::addColumn<int>("boy");
        QTest::addColumn<bool>("kaydedildi");
        // A file is kept only when the stream's size equals the announced size and is not zero.
        QTest::newRow("exact") << 5000 << 5000 << true;
        QTest::newRow("shorter than announced") << 5000 << 4999 << false;
        QTest::newRow("empty") << 0 << 0 << false;
        QTest::newRow("a full piece") << 1024 << 1024 << true;
    }
    void pdfAl()
    {
        QFETCH(int, bayt);
        QFETCH(int, boy);
        QFETCH(bool, kaydedildi);
        services::Recorder kayit;
        MakbuzSunucusu sunucu;
        sunucu.bayt = bayt;
        sunucu.boy = boy;
        TSQLConnection con;
        con.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        con.SetParam(QStringLiteral("Port"), QString::number(sunucu.server->port()));

        const QString dosya = Tayrinti_tahsilat::MakbuzDosyasi(1234);
        QCOMPARE(QFileInfo(dosya).fileName(), QStringLiteral("sanalposodeme1234.pdf"));
        QCOMPARE(QFileInfo(dosya).absolutePath(), BelgelerKlasoru());
        QDir().mkpath(BelgelerKlasoru());
        {
            QFile eski(dosya);
            QVERIFY(eski.open(QIODevice::WriteOnly));
            eski.write("eski makbuz");
        }
        Tayrinti_tahsilat t;
        t.con = &con;
        t.sirano = 1234;
        // EnIyile shows belgeyaz for a receipt with a sirano.
        t.EnIyile();
        QVERIFY(!t.belgeyaz->isHidden());
        QTest::mouseClick(t.belgeyaz, Qt::LeftButton);

        QCOMPARE(QFile::exists(dosya), kaydedildi);
        if (kaydedildi) {
            QFile f(dosya);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray(bayt, '%'));
            QCOMPARE(kayit.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(dosya)});
            QVERIFY(kayit.messageTexts().isEmpty());
        } else {
            QVERIFY(kayit.openedUrls().isEmpty());
            QCOMPARE(kayit.messageTexts(), QStringList{QStringLiteral("Makbuz alınamadı, PDF dosyası kaydedilmedi !")});
        }
        // The connection is closed after the receipt call, whether or not the file was saved.
        QVERIFY(!con.Connected());
    }

private:
    // IDNOs of the movements veri creates, used by incele.
    int m_devir = 0, m_fatura = 0, m_kart = 0, m_havale = 0;

    // Carried over 100, an invoice of 240 with two lines, a card collection of 340, a transfer of
    // 50 too much and the payment of it back.
    void veri(GecmisOrtami &o)
    {
        const int carino = o.sbilgi.CARINO;
        auto &v = o.sunucu.veri();
        m_devir = v.hareket(carino, QDate(2026, 1, 2), QStringLiteral("Devir"), 100, 0);
        // 30 due days, shown as _vadegun in the invoice window.
        m_fatura = v.hareket(carino, QDate(2026, 1, 10), QStringLiteral("Satış Faturası"), 240, 0, 30);
        for (const auto &[kod, miktar] : {std::pair{QStringLiteral("A"), 1.0}, std::pair{QStringLiteral("B"), 1.0}})
            o.sql(QStringLiteral("INSERT INTO fatura_satirlari (idno, stokno, miktar, fiyat, kdv) VALUES (?, ?, ?, 100, 20)"),
                  {m_fatura, o.stokNo(kod), miktar});
        m_kart = v.hareket(carino, QDate(2026, 2, 1), QStringLiteral("Tahsilat"), 0, 340);
        o.sql(QStringLiteral("INSERT INTO tahsilat_satirlari (idno, tarih, turu, cins, tutar) VALUES (?, ?, ?, ?, 340)"),
              {m_kart, QStringLiteral("2026-02-01"), QStringLiteral("Tahsilat"), QStringLiteral("Kredi Kartı")});
        // The sanalpos row is what sets the card collection apart from the transfer, which has no
        // such row.
        o.sql(QStringLiteral("INSERT INTO sanalpos (idno, tarih, tutar) VALUES (?, ?, 340)"),
              {m_kart, QStringLiteral("2026-02-01")});
        m_havale = v.hareket(carino, QDate(2026, 2, 5), QStringLiteral("Tahsilat"), 0, 50);
        o.sql(QStringLiteral("INSERT INTO tahsilat_satirlari (idno, tarih, turu, cins, tutar) VALUES (?, ?, ?, ?, 50)"),
              {m_havale, QStringLiteral("2026-02-05"), QStringLiteral("Tahsilat"), QStringLiteral("Havale/EFT")});
        v.hareket(carino, QDate(2026, 2, 9), QStringLiteral("Tediye"), 50, 0);
    }
};

QTEST_MAIN(TestEkstre)
#include "tst_ekstre.moc"
