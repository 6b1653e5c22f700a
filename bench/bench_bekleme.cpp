// What a user waits for, timed on the program's own pages (offscreen) against kolvex-server on
// loopback serving a 100,000-part catalogue:
//   Ara    "Ara" pressed in the stock list with "FREN" -> the 500 rows painted
//   Sepet  the cart tab shown with 200 lines -> the lines painted
//   Resim  a double-click on a stock row -> the add-to-cart dialog shown with the part's photo
// each beside its floor, measured in the same run: the bare SQL query, the same bytes over
// loopback (the recorded connection replayed by a server that only answers) and the decode
// alone (the packet into a dataset, the photo into an image). Goal: at most 1.5 x the floor.
//   build/release/bench/bench_bekleme [--benchmark_filter=...] [--benchmark_repetitions=N]

#include "catalogue/tstoklistesisayfasi.h"
#include "core/demodata.h"
#include "core/store.h"
#include "core/tservermethods1.h"
#include "core/yonetim.h"
#include "ordering/tsepetsayfasi.h"
#include "platform/dataset/clientdataset.h"
#include "platform/grid/datagrid.h"
#include "platform/services/services.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "remote/records/baglantiu.h"
#include "remote/sonuclar.h"
#include "remote/uzakcagri.h"
#include "session/async.h"
#include "session/ortak.h"

#include "bench/ciplaksorgu.h"
#include "bench/katalog.h"
#include "bench/trafik.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <sys/prctl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The text typed into the search box for every Ara run and the search floors; Veritabani runs the
// same search to choose the part that gets the photo, so that part is row 0 in BM_Resim.
const QString kArama = QStringLiteral("FREN");
// The LIMIT of the cart insert: the customer's cart gets exactly this many lines, provided the
// catalogue has that many parts besides the photo part.
constexpr int kSepetSatiri = 200;
// Registered for the bench user in Veritabani and passed to BuyukGetir both there and in Program,
// so both sessions belong to the same customer.
const QString kBilgisayar = QStringLiteral("PC-BEKLEME");

// Counts the paint events a widget gets.
class BoyamaSayaci : public QObject {
public:
    // The filter stays on the widget until this object is destroyed, because Qt drops an event
    // filter when its filter object goes away. Keep the counter no longer-lived than the widget it
    // watches.
    explicit BoyamaSayaci(QWidget *w) { w->installEventFilter(this); }
    int sayi = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++sayi;
        // Returning false lets every event, paints included, go on to the widget; the filter only
        // counts.
        return false;
    }
};

// Runs the event loop until the condition holds; false after 60 s.
template <class Kosul>
bool bekle(Kosul kosul)
{
    QElapsedTimer t;
    t.start();
    // WaitForMoreEvents would otherwise sleep until some event arrives. The 20 ms ticks make the
    // loop re-check the condition and the 60 s limit even when the condition is changed by
    // something that posts no event.
    QTimer uyandir; // wakes the loop when nothing else does
    uyandir.start(20);
    while (!kosul()) {
        if (t.elapsed() > 60000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Lets everything pending (layouts, paints) run.
void dinlen()
{
    // A single pass can queue more work, such as a layout that posts a paint, so a few passes let
    // such chains finish before timing starts.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A photo as a distributor has them: 1200 x 900, with the grain of a real picture.
QByteArray urunFotografi()
{
    QImage img(1200, 900, QImage::Format_RGB32);
    // The fixed seed gives the same JPEG bytes on every run, so photo sizes and decode times stay
    // comparable.
    QRandomGenerator zar(7);
    for (int y = 0; y < img.height(); ++y) {
        auto *satir = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // x * 40 / 1200 adds 0..39 across the width and the noise adds 0..23, so g stays
            // within 180..242. For example x = 600 with noise 10 gives 200, and g - 25 is then at
            // least 155, still a valid channel.
            const int g = 180 + (x * 40) / img.width() + int(zar.bounded(24));
            satir[x] = qRgb(g, g - 10, g - 25);
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x44, 0x4A, 0x55));
    p.drawEllipse(QPoint(600, 450), 330, 330);
    p.setBrush(QColor(0xB8, 0xBE, 0xC6));
    p.drawEllipse(QPoint(600, 450), 120, 120);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The noise makes the JPEG at quality 85 keep detail; a flat image would compress to only a
    // few bytes.
    img.save(&buf, "JPG", 85);
    return bytes;
}

// The catalogue, a customer with a 200-line cart and a photo on the first part "FREN" finds.
struct Veritabani {
    // dir is declared before dosya, so the directory exists when dosya takes its path. Reordering
    // these members would build the path from an unconstructed directory.
    QTemporaryDir dir;
    QString dosya = dir.filePath(QStringLiteral("bekleme.db"));
    std::unique_ptr<server::Store> store;
    int carino = 0;
    int resimliStok = 0;

    Veritabani()
    {
        // The store on the database file, filled with the 100,000-part catalogue.
        store = bench::yuzBinParca(dosya);
        QSqlDatabase d = store->db();
        // The customer's isk1 = 10 and isk2 = 5 are copied into every cart line by the cart insert
        // below.
        carino = server::insertReturningId(
            d,
            QStringLiteral("INSERT INTO cariler (carikod, cariadi, isk1, isk2) VALUES ('B1', 'BEKLEME OTOMOTİV', 10, 5)"
                           " RETURNING carino"),
            {});
        server::YeniKullanici k;
        k.adi = QStringLiteral("BEKLEME");
        k.sifre = QStringLiteral("1234");
        k.carino = carino;
        // The user and then the computer are registered, so BuyukGetir(kBilgisayar) can log in as
        // this customer.
        server::kullaniciEkle(*store, k);
        server::bilgisayarKaydet(*store, kBilgisayar, k.adi);

        // Searches through the server's own method with a real session, so the first row found
        // here is the first row the stock page will show.
        server::TServerMethods1 yontemler(*store);
        const TSonucBilgisi oturum = yontemler.BuyukGetir(kBilgisayar);
        const server::ResultTable bulunan = yontemler.StokAraGetir(kArama, oturum);
        // Row 0's STOK_STOKNO; BM_Resim double-clicks the first row and expects this part.
        resimliStok = bulunan.value(0, QStringLiteral("STOK_STOKNO")).toInt();
        server::run(d, QStringLiteral("INSERT INTO stok_resimleri (stokno, veri) VALUES (?, ?)"),
                    {resimliStok, urunFotografi()});
        // The cart: 200 other parts, as the add-to-cart call stores them.
        server::run(d,
                    QStringLiteral("INSERT INTO sepet (carino, stokno, barkod, stokadi, miktar, kdv, fiyat, isk1, isk2,"
                                   " isk3, isk4, k, verenid, sec, tarih) SELECT c.carino, s.stokno, s.kod, s.adi,"
                                   " 1 + s.stokno % 7, s.kdv, s.fiyat1, c.isk1, c.isk2, c.isk3, c.isk4, 0, 0,"
                                   " s.stokno % 2, '2026-12-01T10:00:00' FROM stoklar s, cariler c WHERE c.carino = ?"
                                   " AND s.stokno <> ? ORDER BY s.stokno LIMIT ?"),
                    {carino, resimliStok, kSepetSatiri});
        // the server and the bare queries read the database file, not the load's log
        server::run(d, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {});
    }
};

// kolvex-server on the database, on a free loopback port; stops with this process.
class Sunucu {
public:
    explicit Sunucu(const QString &db)
    {
        // 0 asks for any free port; dinle reports the port it bound in this variable.
        std::uint16_t port = 0;
        {
            // The socket lives only inside this block, so it is gone before the server is started
            // on the same port.
            const trafik::Soket bos = trafik::Soket::dinle(port);
        }
        m_port = port;
        // KOLVEX_SERVER_PROGRAM must be defined at build time with the server's path.
        m_surec.setProgram(QStringLiteral(KOLVEX_SERVER_PROGRAM));
        m_surec.setArguments({QStringLiteral("--db"), db, QStringLiteral("--address"), QStringLiteral("127.0.0.1"),
                              QStringLiteral("--port"), QString::number(port), QStringLiteral("--http-port"),
                              QStringLiteral("0")});
        // The server's errors reach this console, while its standard output is discarded so it
        // does not mix with the benchmark tables.
        m_surec.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_surec.setStandardOutputFile(QProcess::nullDevice());
        // Runs in the child before exec: the kernel sends SIGTERM to the server when this bench
        // dies, even if ~Sunucu never runs.
        m_surec.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_surec.start();
        // Up to 300 attempts, each a connect wait of up to 100 ms plus a 100 ms sleep, so about 30
        // to 60 s before giving up. A successful connect means the server is accepting calls.
        for (int i = 0; i < 300; ++i) {
            QTcpSocket s;
            s.connectToHost(QStringLiteral("127.0.0.1"), port);
            if (s.waitForConnected(100))
                return;
            // The server has already exited, so further tries cannot succeed.
            if (m_surec.state() == QProcess::NotRunning)
                break;
            QThread::msleep(100);
        }
        // main catches this and exits with status 2.
        throw std::runtime_error("kolvex-server did not start");
    }
    ~Sunucu()
    {
        // Asks the server to stop with SIGTERM first and kills it only if it has not finished
        // within 10 s.
        m_surec.terminate();
        if (!m_surec.waitForFinished(10000))
            m_surec.kill();
    }
    std::uint16_t port() const { return m_port; }

private:
    QProcess m_surec;
    std::uint16_t m_port = 0;
};

// Shows a modal dialog without blocking: records when it has been painted, then closes it.
class DialogGosterici final : public services::Services {
public:
    qint64 gosterildi = -1; // ns on the bench's clock when the dialog's first paint was done
    // Set by BM_Resim for its run only; while it is null, gosterildi is -1.
    QElapsedTimer *saat = nullptr;
    bool resimVar = false;

    // Called where the program would run a modal dialog. Instead of blocking it shows the dialog,
    // waits for its first paint, records the time and the photo check, then hides it and answers
    // Rejected, as a cancel would.
    int execModal(QDialog &d) override
    {
        BoyamaSayaci boya(&d);
        d.show();
        bekle([&] { return boya.sayi > 0; });
        gosterildi = saat ? saat->nsecsElapsed() : -1;
        if (const QLabel *l = d.findChild<QLabel *>(QStringLiteral("Image1")))
            resimVar = !l->pixmap().isNull() && l->pixmap().width() > 320;
        d.hide();
        return QDialog::Rejected;
    }
    // The remaining services answer with an empty or cancelled result and do nothing, so no run
    // can open files, print, beep or start processes.
    QString saveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    QString openFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    services::PrintOutcome printDialog(QWidget *, const QString &, QPageLayout::Orientation,
                                       const std::function<bool(QPrinter &)> &) override
    {
        return services::PrintOutcome::Cancelled;
    }
    bool openUrl(const QUrl &) override { return false; }
    bool startProcess(const QString &, const QStringList &) override { return false; }
    void exitProcess(int) override {}
    void beep(services::Beep) override {}
    // The real clock and machine facts, so code that reads them behaves as it does in the program.
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    const services::MachineFacts &machine() const override { return services::realMachineFacts(); }
};

// The main window's parts the three waits go through: the search panel, the stock-list tab
// and the cart tab, logged in as the bench's customer.
struct Program {
    TSQLConnection bagc;
    TSonucBilgisi sbilgi;
    QWidget pencere;
    QLineEdit *araedit = nullptr;
    QToolButton *ara = nullptr;
    QTabWidget *sekmeler = nullptr;
    TStokListesiSayfasi *stokSayfasi = nullptr;
    TSepetSayfasi *sepetSayfasi = nullptr;
    // Incremented by the cart page's basligiYaz callback; BM_Sepet compares it before and after to
    // know that the cart has loaded.
    int sepetYuklendi = 0;
    // Installed in the constructor. The destructor body uninstalls it, and the body runs before
    // this member is destroyed.
    DialogGosterici servisler;

    explicit Program(std::uint16_t port)
    {
        bagc.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        bagc.SetParam(QStringLiteral("Port"), QString::number(port));
        UzakBildirimleriniKur();
        services::install(&servisler);
        UzakCagri(bagc, Acilis::Dogrudan, [&](TServerMethods1Client &proxy) {
            // A null reply leaves sbilgi untouched, so CARINO stays 0 and the check below fails.
            if (const TSonucBilgisi *s = proxy.BuyukGetir(kBilgisayar))
                sbilgi.Kopyala(*s);
        });
        if (sbilgi.CARINO == 0)
            throw std::runtime_error("login failed");
        sbilgi.BILGISAYARID = kBilgisayar;

        auto *v = new QVBoxLayout(&pencere);
        auto *panel = new QHBoxLayout;
        araedit = new QLineEdit(&pencere);
        ara = new QToolButton(&pencere);
        ara->setText(QStringLiteral("Ara"));
        auto *temizle = new QToolButton(&pencere);
        auto *gosterge = new widgets::BusyIndicator(&pencere);
        panel->addWidget(araedit);
        panel->addWidget(ara);
        panel->addWidget(temizle);
        panel->addWidget(gosterge);
        v->addLayout(panel);
        sekmeler = new QTabWidget(&pencere);
        v->addWidget(sekmeler, 1);

        // basligiYaz is the only hook here that tells the bench the cart's rows are in.
        TSepetBaglami sb{bagc, sbilgi};
        sb.araedit = araedit;
        sb.basligiYaz = [this](int) { ++sepetYuklendi; };
        sepetSayfasi = new TSepetSayfasi(sb);
        // The stock page is given the cart page and the shared search widgets, the same ones the
        // clicks below go through.
        TStokListesiBaglam b{{bagc, sbilgi, sepetSayfasi, &pencere}};
        b.araedit = araedit;
        b.SpeedButton2 = ara;
        b.SpeedButton1 = temizle;
        b.gifstokara = gosterge;
        // The stock list is tab 0 and the cart is tab 1; BM_Sepet and the lambda below rely on
        // this order.
        b.sekmeyiAc = [this] { sekmeler->setCurrentIndex(0); };
        stokSayfasi = new TStokListesiSayfasi(b);
        sekmeler->addTab(stokSayfasi, QStringLiteral("Stok Listesi"));
        sekmeler->addTab(sepetSayfasi, QStringLiteral("Sepet"));
        // The cart loads only when its tab becomes current, which is the wait BM_Sepet times.
        QObject::connect(sekmeler, &QTabWidget::currentChanged, sekmeler, [this](int i) {
            if (i == 1)
                sepetSayfasi->ssepetShow();
        });
        // The window is laid out and painted once here, so the first timed iteration does not pay
        // for the first show.
        pencere.resize(1600, 900);
        pencere.show();
        dinlen();
    }
    ~Program()
    {
        // Lets pending background calls end, for at most 10 s, before the services they may use
        // are uninstalled.
        waitForBackgroundWork(10000);
        services::install(nullptr);
    }
};

// Set in main before the benchmarks run and cleared after; every benchmark dereferences them
// without checking.
Program *g_program = nullptr;
Veritabani *g_veri = nullptr;
std::uint16_t g_port = 0;

// ---- the waits ----------------------------------------------------------------------------

void BM_Ara(benchmark::State &state)
{
    Program &p = *g_program;
    // Counts paints of the result grid's viewport, where the rows appear.
    BoyamaSayaci boya(p.stokSayfasi->cxGrid1->view()->viewport());
    int bittiBoya = -1;
    // Notes the paint count when the search reports its end, so the wait below needs one paint
    // after that point: rows both loaded and painted.
    const auto baglanti = QObject::connect(p.stokSayfasi, &TStokListesiSayfasi::aramaBitti, p.stokSayfasi,
                                           [&](bool) { bittiBoya = boya.sayi; });
    for (auto _ : state) {
        p.sekmeler->setCurrentIndex(0);
        // Empties the list and the box first, so every iteration searches from the same state as
        // the first.
        p.stokSayfasi->SpeedButton1Click();
        p.araedit->setText(kArama);
        dinlen();
        bittiBoya = -1;
        QElapsedTimer t;
        t.start();
        p.ara->click();
        // Both parts of the condition are needed: the end signal alone does not mean the rows are
        // on screen yet.
        if (!bekle([&] { return bittiBoya >= 0 && boya.sayi > bittiBoya; })) {
            state.SkipWithError("the search did not end");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    // The lambda holds references to locals of this function, so it must not fire after the
    // function returns.
    QObject::disconnect(baglanti);
    state.counters["satir"] = p.stokSayfasi->stok().RecordCount();
}
// With manual time, only the span from the click to the painted rows counts, and the reset steps
// outside it do not.
BENCHMARK(BM_Ara)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Sepet(benchmark::State &state)
{
    Program &p = *g_program;
    BoyamaSayaci boya(p.sepetSayfasi->cxGrid2->view()->viewport());
    for (auto _ : state) {
        // QTabWidget signals only a change of index, so going back to tab 0 first makes every
        // switch to tab 1 load the cart again.
        p.sekmeler->setCurrentIndex(0);
        dinlen();
        const int once = p.sepetYuklendi;
        int yukluBoya = -1;
        QElapsedTimer t;
        t.start();
        p.sekmeler->setCurrentIndex(1);
        // The first check that finds the counter above once takes the current paint count; from
        // then on one more paint is needed. With once = 4 and 12 paints seen, the wait ends at
        // paint 13.
        if (!bekle([&] {
                if (yukluBoya < 0 && p.sepetYuklendi > once)
                    yukluBoya = boya.sayi;
                return yukluBoya >= 0 && boya.sayi > yukluBoya;
            })) {
            state.SkipWithError("the cart did not load");
            break;
        }
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        // the delivery types and the overdue warning may still be on their way
        waitForBackgroundWork(10000);
        dinlen();
    }
    // The cart's row count, expected to be 200.
    state.counters["satir"] = p.sepetSayfasi->sepetVerisi().RecordCount();
}
BENCHMARK(BM_Sepet)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Resim(benchmark::State &state)
{
    Program &p = *g_program;
    QTableView *v = p.stokSayfasi->cxGrid1->view();
    QElapsedTimer saat;
    // The clock is shared with the services, so the time stamp taken inside execModal is on the
    // clock started below.
    p.servisler.saat = &saat;
    for (auto _ : state) {
        p.sekmeler->setCurrentIndex(0);
        // Opens the cart data if it is not already open, so the double-click does not depend on
        // BM_Sepet having run first.
        if (!p.sepetSayfasi->sepetVerisi().Active())
            p.sepetSayfasi->SepetiYukle();
        // When this runs alone or after an empty search, it searches first so that there is a row
        // 0 to click.
        if (!p.stokSayfasi->stok().Active() || p.stokSayfasi->stok().RecordCount() == 0) {
            p.araedit->setText(kArama);
            p.ara->click();
            bekle([&] { return !p.stokSayfasi->aramaSuruyor(); });
        }
        dinlen();
        // Skips hidden columns, whose cells have no visible rectangle to click.
        int kolon = 0;
        while (v->isColumnHidden(kolon))
            ++kolon;
        const QRect satir = v->visualRect(v->model()->index(0, kolon));
        // A single click first makes row 0 the focused row, which is the row the check below
        // reads.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, satir.center());
        if (p.stokSayfasi->cxGrid1->focusedValue(QStringLiteral("STOK_STOKNO")).toInt() != g_veri->resimliStok) {
            state.SkipWithError("the first row is not the part with the photo");
            break;
        }
        p.servisler.gosterildi = -1;
        saat.start();
        // The dialog is shown and measured inside this call, through execModal, so gosterildi is
        // already set when it returns.
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, satir.center());
        if (p.servisler.gosterildi < 0 || !p.servisler.resimVar) {
            state.SkipWithError("the dialog did not show the photo");
            break;
        }
        // From the start of the double-click to the dialog's first paint, in seconds.
        state.SetIterationTime(double(p.servisler.gosterildi) / 1e9);
        dinlen();
    }
    p.servisler.saat = nullptr;
}
BENCHMARK(BM_Resim)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- the floors ---------------------------------------------------------------------------

// The bytes of one call, recorded through a proxy.
template <class Cagri>
trafik::Konusma kaydet(Cagri cagri)
{
    // A recording proxy in front of the server: the clone below talks to its port, and it passes
    // the bytes through to g_port.
    trafik::Kaydedici k(g_port);
    // A separate connection, so the recording does not disturb the program's own connection.
    std::unique_ptr<TSQLConnection> klon = g_program->bagc.Clone();
    klon->SetParam(QStringLiteral("Port"), QString::number(k.port()));
    UzakCagri(*klon, Acilis::Dogrudan, cagri);
    return k.konusma();
}

struct Kayitlar {
    // One recorded exchange per wait, with the reply each call returned: the two packets and the
    // photo bytes.
    trafik::Konusma ara, sepet, resim;
    QByteArray araPaketi, sepetPaketi, fotograf;
};

const Kayitlar &kayitlar()
{
    // Built once, on the first call. tabanAg and tabanPaket evaluate it before their loops, so
    // recording is never timed.
    static const Kayitlar k = [] {
        Kayitlar r;
        const TSonucBilgisi &s = g_program->sbilgi;
        r.ara = kaydet([&](TServerMethods1Client &proxy) {
            // The call gets its own copy of the session and never the program's own session
            // object.
            TSonucBilgisi kopya;
            kopya.Kopyala(s);
            r.araPaketi = proxy.StokAraGetir(kArama, kopya).toByteArray();
        });
        r.sepet = kaydet([&](TServerMethods1Client &proxy) { r.sepetPaketi = proxy.SepetVer2(s.CARINO).toByteArray(); });
        r.resim = kaydet([&](TServerMethods1Client &proxy) {
            qint64 boy = 0;
            TStream *akis = proxy.ResimVer5(g_veri->resimliStok, boy);
            // Reads exactly boy bytes from the stream ResimVer5 returned.
            r.fotograf = AkisiKopyala(akis, boy);
        });
        return r;
    }();
    return k;
}

void tabanAg(benchmark::State &state, const trafik::Konusma &k)
{
    // Replays the recorded replies; each dongu is one whole exchange over loopback, with no
    // database work.
    const trafik::Yanitlayici y(k);
    for (auto _ : state)
        y.dongu();
    // The bytes of the whole exchange.
    state.counters["bayt"] = double(trafik::toplamBayt(k));
}

void tabanPaket(benchmark::State &state, const QByteArray &paket)
{
    const QVariant v(paket);
    for (auto _ : state) {
        // A fresh dataset each iteration, so every load starts from empty, as after a real search.
        data::ClientDataSet ds;
        PaketiYukle(ds, v);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}

void BM_Taban_Ara_SQL(benchmark::State &state)
{
    QSqlDatabase d = g_veri->store->db();
    QVariantList params;
    // Built once, outside the timed loop, so only running the query is measured.
    const QString sql = bench::ciplakAramaSorgusu(kArama, params);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench::ciplakArama(d, sql, params));
}
void BM_Taban_Ara_Ag(benchmark::State &state) { tabanAg(state, kayitlar().ara); }
void BM_Taban_Ara_Cozum(benchmark::State &state) { tabanPaket(state, kayitlar().araPaketi); }

// The cart's rows as the cart query joins them, read and nothing else.
void BM_Taban_Sepet_SQL(benchmark::State &state)
{
    QSqlDatabase d = g_veri->store->db();
    for (auto _ : state) {
        // Joins the same tables as the cart query, so its rows match what the cart call reads.
        QSqlQuery q = server::run(d,
                                  QStringLiteral("SELECT p.*, COALESCE(u.adi, ''), c.carikod, c.cariadi, s.* FROM sepet p"
                                                 " JOIN cariler c ON c.carino = p.carino JOIN stoklar s ON s.stokno = p.stokno"
                                                 " LEFT JOIN kullanicilar u ON u.sirano = p.verenid WHERE p.carino = ?"
                                                 " ORDER BY p.sirano"),
                                  {g_veri->carino});
        // Every column of every row is read, so fetching the rows is counted and not just running
        // the statement.
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
}
void BM_Taban_Sepet_Ag(benchmark::State &state) { tabanAg(state, kayitlar().sepet); }
void BM_Taban_Sepet_Cozum(benchmark::State &state) { tabanPaket(state, kayitlar().sepetPaketi); }

void BM_Taban_Resim_SQL(benchmark::State &state)
{
    QSqlDatabase d = g_veri->store->db();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            server::scalar(d, QStringLiteral("SELECT veri FROM stok_resimleri WHERE stokno = ?"), {g_veri->resimliStok})
                .toByteArray());
}
void BM_Taban_Resim_Ag(benchmark::State &state) { tabanAg(state, kayitlar().resim); }
void BM_Taban_Resim_Cozum(benchmark::State &state)
{
    for (auto _ : state) {
        QImage img;
        // Decodes the recorded bytes, the same ones the dialog receives.
        img.loadFromData(kayitlar().fotograf, "JPG");
        benchmark::DoNotOptimize(img.width());
    }
}

// Wall-clock time, since the loopback floors spend much of their time waiting, which CPU time
// would miss.
BENCHMARK(BM_Taban_Ara_SQL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Ara_Ag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Ara_Cozum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Sepet_SQL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Sepet_Ag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Sepet_Cozum)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Resim_SQL)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Resim_Ag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Taban_Resim_Cozum)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every run's time per iteration by benchmark (the name before its first '/'); the median is
// reported, so that repetitions steady the ratios.
class MedyanRaporu : public benchmark::ConsoleReporter {
public:
    // Keyed by the part of the name before its first '/', so that with repetitions every run of
    // one benchmark lands in the same list.
    std::map<std::string, std::vector<double>> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times[r.benchmark_name().substr(0, r.benchmark_name().find('/'))].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
    double medyan(const std::string &ad) const
    {
        const auto it = times.find(ad);
        // -1 tells main that this benchmark did not run, for example because it was filtered out.
        if (it == times.end() || it->second.empty())
            return -1;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        // With an even count, the median is the mean of the two middle values: 1, 2, 3 and 4 give
        // 2.5.
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless the caller chose a platform, so the bench runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // the program's look: its style sheet decides much of what painting costs
    widgets::applyTheme(app);
    // Initialize after QApplication, so Qt takes its own arguments first; whatever neither one
    // knows ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        std::printf("making the 100,000-part catalogue ...\n");
        std::fflush(stdout);
        // Built in this order because the server needs the database file and the program needs the
        // server. They are destroyed in reverse, so the program disconnects before the server
        // stops and the server stops before the file goes.
        Veritabani veri;
        Sunucu sunucu(veri.dosya);
        Program program(sunucu.port());
        g_veri = &veri;
        g_port = sunucu.port();
        g_program = &program;
        MedyanRaporu rapor;
        benchmark::RunSpecifiedBenchmarks(&rapor);
        for (const char *ad : {"Ara", "Sepet", "Resim"}) {
            const std::string b = std::string("BM_Taban_") + ad;
            // Every time is in milliseconds, because every benchmark here is registered with that
            // unit.
            const double sql = rapor.medyan(b + "_SQL"), ag = rapor.medyan(b + "_Ag"), cozum = rapor.medyan(b + "_Cozum"),
                         bekleme = rapor.medyan(std::string("BM_") + ad);
            // A wait is compared only when its three floors and the wait itself all have times.
            if (sql < 0 || ag < 0 || cozum < 0 || bekleme < 0)
                continue;
            // The floor is the sum of the three parts. For example SQL 10 + loopback 5 + decode 5
            // = 20 ms, so a 30 ms wait is 1.5 x, exactly at the goal.
            const double taban = sql + ag + cozum;
            std::printf("%-6s %8.2f ms; floor %7.2f ms (SQL %.2f + loopback %.2f + decode %.2f): %.2f x (goal <= 1.5)\n", ad,
                        bekleme, taban, sql, ag, cozum, bekleme / taban);
        }
        // The globals are cleared before the locals they point to are destroyed.
        g_program = nullptr;
        g_veri = nullptr;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_bekleme: %s\n", e.what());
        return 2;
    }
    benchmark::Shutdown();
    return 0;
}
