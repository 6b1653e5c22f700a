/*
 * Shows the server's cart for the session's customer in a grid over the `sepet` dataset, with a
 * row of selection buttons and the overdue-balance label under it and the order panel at the
 * bottom. Every user handler runs through calistir, which cancels an edit left open and shows the
 * error. Loading clones the main connection, fills `sepet`, writes the tab caption and recomputes
 * the totals into the order panel. A mark is stored on the server before the grid shows it;
 * marking all lines runs on a worker while the grid, the buttons and the order panel are disabled.
 */
#include "tsepetsayfasi.h"

#include "sepetkolonlari.h"
#include "thizlisiparis.h"
#include "tonaysip.h"
#include "tsiparispaneli.h"

#include "catalogue/kodeslesmesi.h"
#include "catalogue/sepeteekle.h"
#include "catalogue/tstokayarinti.h"
#include "platform/grid/datagrid.h"
#include "platform/grid/gridyazdir.h"
#include "platform/services/services.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "remote/sonuclar.h"
#include "remote/uzakcagri.h"
#include "session/async.h"
#include "session/ortak.h"
#include "session/sepettoplam.h"
#include "session/ttoplampaneli.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace {

// Field names of the mark (the handlers set 1 or 0) and of the line number that identifies a cart
// line in the server calls.
const QString kSec = QStringLiteral("SEC");
const QString kSirano = QStringLiteral("SIRANO");

// Empty text when the dataset has no such field, rather than an error.
QString metin(const data::ClientDataSet &ds, const char *alan)
{
    const data::Field *f = ds.FindField(QLatin1String(alan));
    return f ? f->AsString() : QString();
}

// 0 when the field is missing.
int tamSayi(const data::ClientDataSet &ds, const char *alan)
{
    const data::Field *f = ds.FindField(QLatin1String(alan));
    return f ? f->AsInteger() : 0;
}

} // namespace

// Order matters: buildMenu attaches its menu to cxGrid2, so the grid is built first, and the order
// panel's warning callback reads lbluyarbakiye, which buildSelectionPanel creates.
TSepetSayfasi::TSepetSayfasi(const TSepetBaglami &baglam, QWidget *parent)
    : QWidget(parent), bagc(baglam.bagc), sbilgi(baglam.sbilgi), m_araedit(baglam.araedit),
      m_basligiYaz(baglam.basligiYaz)
{
    setObjectName(QStringLiteral("TSepetSayfasi"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildGrid();
    buildMenu();
    buildSelectionPanel();
    TSiparisBaglami sb{bagc, sbilgi, sepet};
    // Read when the panel asks, so it returns the warning as it stands then, including text the
    // background fetch set after the tab was shown.
    sb.bakiyeUyarisi = [this] { return lbluyarbakiye->text(); };
    sb.onayiYazdir = [this](QWidget *onay, const TSiparisOzeti &ozet, const QString &uyari) {
        OnayiYazdir(onay, ozet, uyari);
    };
    Panel4 = new TSiparisPaneli(sb, this);
    // SepetiYukle runs through calistir, so a failed reload after an order is shown here rather
    // than thrown back into the panel.
    connect(Panel4, &TSiparisPaneli::siparisGonderildi, this, &TSepetSayfasi::SepetiYukle);
    connect(Panel4, &TSiparisPaneli::excelKaydetIstendi, this, [this] { calistir([this] { Button2Click(); }); });
    connect(Panel4, &TSiparisPaneli::yazdirIstendi, this, [this] { calistir([this] { Yazdir(); }); });
    layout->addWidget(cxGrid2, 1);
    layout->addWidget(panelsec);
    layout->addWidget(Panel4);
}

TSepetSayfasi::~TSepetSayfasi()
{
    // The grid goes first: it lets go of the datasets it shows.
    delete cxGrid2;
}

void TSepetSayfasi::buildGrid()
{
    cxGrid2 = new grid::DataGrid(this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->view()->setObjectName(QStringLiteral("cxGridDBTableView1"));
    grid::ViewOptions o;
    o.incrementalSearch = true;
    o.rowHeight = 40;
    o.headerHeight = 40;
    o.footer = true;
    o.filterButtons = true;
    o.columnChooser = true;
    cxGrid2->setOptions(o);
    grid::Styles s;
    s.font = widgets::programFontPx(13);
    s.headerFont = widgets::arialFontPx(13, true);
    cxGrid2->setStyles(s);
    cxGrid2->setFont(widgets::programFontPx(13));
    cxGrid2->setColumns(SepetKolonlari());
    // Footer: the number of lines, counted on VERILISTARIHI, and the sums of MIKTAR and NETTUTAR.
    cxGrid2->setFooterSummaries({
        {QStringLiteral("VERILISTARIHI"), grid::SummaryKind::Count, {}, {}},
        {QStringLiteral("MIKTAR"), grid::SummaryKind::Sum, {}, {}},
        {QStringLiteral("NETTUTAR"), grid::SummaryKind::Sum, {}, {}},
    });
    cxGrid2->setDataSet(&sepet);
    // Columns are refitted on resize only while the grid is enabled, so not while all marks are
    // being stored.
    connect(cxGrid2, &grid::DataGrid::resized, this, [this] {
        if (cxGrid2->isEnabled())
            SepetKolonlariniAyarla();
    });
    // A double click acts like the menu's "Satır Değiştir": on the "Seç" column it flips the mark,
    // elsewhere it opens the change dialog.
    connect(cxGrid2, &grid::DataGrid::doubleClicked, this, [this] { calistir([this] { Deitir1Click(); }); });
}

void TSepetSayfasi::buildSelectionPanel()
{
    panelsec = new QWidget(this);
    panelsec->setObjectName(QStringLiteral("panelsec"));
    panelsec->setFixedHeight(41);
    auto *l = new QHBoxLayout(panelsec);
    l->setContentsMargins(2, 2, 2, 2);
    // Icon 0 goes to "Hepsini Seç", icon 1 to "Seçimleri Kaldır".
    const widgets::ImageList cxImageList3 = widgets::selectionImages();
    Button4 = new QPushButton(cxImageList3.icon(0), QStringLiteral("Hepsini Seç"), panelsec);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(cxImageList3.icon(1), QStringLiteral("Seçimleri Kaldır"), panelsec);
    Button5->setObjectName(QStringLiteral("Button5"));
    for (QPushButton *b : {Button4, Button5}) {
        b->setFixedWidth(150);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        b->setIconSize(cxImageList3.imageSize());
        l->addWidget(b);
    }
    HizliSiparisBtn = new QPushButton(QStringLiteral("Hızlı Sipariş"), panelsec);
    HizliSiparisBtn->setObjectName(QStringLiteral("HizliSiparisBtn"));
    HizliSiparisBtn->setAccessibleName(QStringLiteral("Hızlı Sipariş: listeden sepete ekle"));
    HizliSiparisBtn->setFixedWidth(150);
    HizliSiparisBtn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    l->addWidget(HizliSiparisBtn);
    lbluyarbakiye = new QLabel(panelsec);
    lbluyarbakiye->setObjectName(QStringLiteral("lbluyarbakiye"));
    lbluyarbakiye->setFont(widgets::programFontPx(16, true));
    lbluyarbakiye->setStyleSheet(QStringLiteral("color: #FF0000;"));
    lbluyarbakiye->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text: whatever the server returns is shown as written, not read as rich text.
    lbluyarbakiye->setTextFormat(Qt::PlainText);
    l->addWidget(lbluyarbakiye, 1);

    // 1 marks every line, 0 clears every mark.
    connect(Button4, &QPushButton::clicked, this, [this] { calistir([this] { hepsiniIsaretle(1); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { calistir([this] { hepsiniIsaretle(0); }); });
    connect(HizliSiparisBtn, &QPushButton::clicked, this, [this] { calistir([this] { HizliSiparisClick(); }); });
}

void TSepetSayfasi::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Deitir1 = widgets::menuItem(PopupMenu1, "Deitir1", QStringLiteral("Satır Değiştir"));
    widgets::menuSeparator(PopupMenu1, "Sil1");
    SatrSil1 = widgets::menuItem(PopupMenu1, "SatrSil1", QStringLiteral("Satır Sil"));
    widgets::menuSeparator(PopupMenu1, "N1");
    HepsiniSil1 = widgets::menuItem(PopupMenu1, "HepsiniSil1", QStringLiteral("Hepsini Sil"));
    cxGrid2->setPopupMenu(PopupMenu1);
    connect(Deitir1, &QAction::triggered, this, [this] { calistir([this] { Deitir1Click(); }); });
    connect(SatrSil1, &QAction::triggered, this, [this] { calistir([this] { SatrSil1Click(); }); });
    connect(HepsiniSil1, &QAction::triggered, this, [this] { calistir([this] { HepsiniSil1Click(); }); });
}

// Only exceptions derived from std::exception are caught; any other kind passes to the caller. An
// active dataset left in a state other than browsing is cancelled first, so the grid goes back to
// the stored values.
void TSepetSayfasi::calistir(const std::function<void()> &isi)
{
    try {
        isi();
    } catch (const std::exception &e) {
        if (sepet.State() != data::DataSetState::Browse && sepet.Active())
            sepet.Cancel();
        HataGoster(e);
    }
}

int TSepetSayfasi::ekranGenisligi() const
{
    // A positive value from setEkranGenisligi wins; otherwise the widget's screen, then the
    // primary screen, and 0 when there is none.
    if (m_ekranGenisligi > 0)
        return m_ekranGenisligi;
    const QScreen *ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    return ekran ? ekran->geometry().width() : 0;
}

void TSepetSayfasi::RolDuzeniUygula(int musteriTipi)
{
    // Any other customer type leaves both columns as they are.
    if (musteriTipi == 3) {
        cxGrid2->setColumnVisible(QStringLiteral("DURUM"), false);
        cxGrid2->setColumnInChooser(QStringLiteral("DURUM"), false);
    } else if (musteriTipi == 1 || musteriTipi == 2) {
        cxGrid2->setColumnVisible(QStringLiteral("KALAN"), true);
        cxGrid2->setColumnInChooser(QStringLiteral("KALAN"), true);
    }
}

// ---- showing and loading ----------------------------------------------------------------------

void TSepetSayfasi::ssepetShow()
{
    calistir([this] {
        // The label is cleared before the fetch so an earlier customer's warning does not stay
        // while the answer is awaited; the fetch runs in the background, so the cart loads
        // meanwhile.
        lbluyarbakiye->clear();
        CariBakiyeUyariBak();
        sepetiYukle();
        Panel4->TeslimKargoTurleriYukle();
    });
}

void TSepetSayfasi::CariBakiyeUyariBak()
{
    // Each call takes a new number: after two quick showings the first answer carries 1 while
    // m_uyariNesli is 2, so that answer is dropped.
    const int nesil = ++m_uyariNesli;
    const int carino = sbilgi.CARINO;
    // Null once the page is destroyed, so a late answer touches nothing.
    QPointer<TSepetSayfasi> sayfa(this);
    // Cloned here, so that the worker never reads the main connection while it is in use.
    std::shared_ptr<TSQLConnection> klon = bagc.Clone();
    RunDetached([sayfa, nesil, carino, klon] {
        QString yazi;
        try {
            // With Sessiz a failed connection returns without a message and leaves the label
            // cleared; a call that throws sets empty text.
            if (!UzakCagri(*klon, Acilis::Sessiz,
                           [&](TServerMethods1Client &proxy) { yazi = proxy.CariVadeGunGecmismiBul(carino); }))
                return;
        } catch (const std::exception &) {
            yazi.clear();
        }
        // The label is written inside the Synchronize callback rather than directly from the
        // worker.
        Synchronize([sayfa, nesil, yazi] {
            // A later showing (or another customer) has cleared the label meanwhile.
            if (sayfa && sayfa->m_uyariNesli == nesil)
                sayfa->lbluyarbakiye->setText(yazi);
        });
    });
}

void TSepetSayfasi::SepetiYukle()
{
    calistir([this] { sepetiYukle(); });
}

void TSepetSayfasi::sepetiYukle()
{
    // A fresh clone for each load; its KodSayfasi is handed to PaketiYukle with the package.
    std::unique_ptr<TSQLConnection> klon = bagc.Clone();
    if (!UzakCagri(*klon, Acilis::Bildir, [&](TServerMethods1Client &proxy) {
            const QVariant paket = proxy.SepetVer2(sbilgi.CARINO);
            // An edit still open is cancelled before the dataset's contents are replaced.
            if (sepet.Active() && sepet.State() != data::DataSetState::Browse)
                sepet.Cancel();
            PaketiYukle(sepet, paket, klon->KodSayfasi);
            SayiAlanlariniBicimle(sepet);
        }))
        return;
    // Reached only when the call succeeded; a failed connection leaves the caption and totals of
    // the previous load.
    if (m_basligiYaz)
        m_basligiYaz(sepet.RecordCount());
    SepetToplamHesapla();
}

void TSepetSayfasi::SepetToplamHesapla()
{
    // Controls are held off while the totals are computed and turned back on in both paths; an
    // error is rethrown to the caller.
    sepet.DisableControls();
    TSepetToplam t;
    try {
        t = SepetToplamiHesapla(sepet);
    } catch (...) {
        sepet.EnableControls();
        throw;
    }
    Panel4->ToplamlariYaz(t);
    sepet.EnableControls();
}

void TSepetSayfasi::HizliSiparisClick()
{
    // The quick-order window reloads this cart through SepetiYukle, whose errors calistir shows.
    THizliSiparis pencere(THizliSiparisBaglami{bagc, sbilgi, [this] { SepetiYukle(); }}, window());
    services::current().execModal(pencere);
}

// ---- marks ------------------------------------------------------------------------------------

bool TSepetSayfasi::SepetSecimKaydet(int sirano, int secim)
{
    // Each call clones the main connection. UzakCagri's false means not connected; a thrown error
    // is shown here and also gives false, so isaretle does not touch the grid after a failure.
    std::unique_ptr<TSQLConnection> klon = bagc.Clone();
    try {
        // Not connected: the connection message has been shown.
        return UzakCagri(*klon, Acilis::Bildir,
                         [&](TServerMethods1Client &proxy) { proxy.SepetSecimGuncelle(sirano, secim); });
    } catch (const std::exception &e) {
        HataGoster(e);
        return false;
    }
}

bool TSepetSayfasi::isaretle(int v)
{
    // The grid shows a mark only once the server holds it, so the totals and an order agree.
    if (!SepetSecimKaydet(sepet.FieldByName(kSirano).AsInteger(), v))
        return false;
    // Reached only after the server stored the mark; Edit and Post set the same value locally.
    sepet.Edit();
    sepet.FieldByName(kSec).SetAsInteger(v);
    sepet.Post();
    return true;
}

void TSepetSayfasi::hepsiniIsaretle(int v)
{
    // A second request while one is running is ignored.
    if (m_isaretleniyor)
        return;
    QList<int> siranolar;
    if (VeriVarmi(sepet)) {
        const data::Field &sirano = sepet.FieldByName(kSirano);
        sepet.DisableControls();
        // Line numbers are collected on the main thread with controls held off, then the cursor
        // goes back to the first line.
        for (sepet.First(); !sepet.Eof(); sepet.Next())
            siranolar << sirano.AsInteger();
        sepet.First();
        sepet.EnableControls();
    }
    // An empty cart skips the worker: only the totals are recomputed and the search box focused.
    if (siranolar.isEmpty()) {
        isaretlerSaklandi(v, {});
        return;
    }
    // Shared by the worker and the completion: the numbers stored so far, and the reason the loop
    // stopped early, if it did.
    struct Durum {
        QList<int> saklanan;
        bool baglanamadi = false;
        std::exception_ptr hata;
    };
    auto durum = std::make_shared<Durum>();
    // Cloned here, so that the worker never reads the main connection while it is in use.
    std::shared_ptr<TSQLConnection> klon = bagc.Clone();
    isaretlemeKilidi(true);
    QPointer<TSepetSayfasi> sayfa(this);
    // The worker stops at the first line for which the server could not be reached or whose call
    // threw; with five lines and the third failing, saklanan holds the first two, and only those
    // are marked in the grid.
    Async([klon, siranolar, v, durum] {
        for (const int sirano : siranolar) {
            try {
                if (!UzakCagri(*klon, Acilis::Sessiz,
                               [&](TServerMethods1Client &proxy) { proxy.SepetSecimGuncelle(sirano, v); })) {
                    durum->baglanamadi = true;
                    return;
                }
            } catch (...) {
                durum->hata = std::current_exception();
                return;
            }
            durum->saklanan << sirano;
        }
    })->Await([sayfa, v, durum] {
        if (!sayfa)
            return;
        // Unlocked before the grid is updated, so the grid, the buttons and the order panel come
        // back even when setting the marks throws.
        sayfa->isaretlemeKilidi(false);
        // The grid shows a mark only once the server holds it, so the totals and an order agree.
        sayfa->calistir([&] { sayfa->isaretlerSaklandi(v, durum->saklanan); });
        // One message, not one per line.
        if (durum->baglanamadi) {
            BaglantiKurulamiyorGoster();
        } else if (durum->hata) {
            try {
                std::rethrow_exception(durum->hata);
            } catch (const std::exception &e) {
                HataGoster(e);
            }
        }
    });
}

// Runs on the main thread after the worker, with controls held off by the scoped guard; numbers no
// longer in the cart are skipped and the cursor ends on the first line.
void TSepetSayfasi::isaretlerSaklandi(int v, const QList<int> &saklanan)
{
    if (!saklanan.isEmpty() && sepet.Active()) {
        // The cart may have been loaded again meanwhile: each line is found by its number.
        data::DisabledControls kapali(sepet);
        for (const int sirano : saklanan) {
            if (!sepet.Locate(kSirano, sirano))
                continue;
            sepet.Edit();
            sepet.FieldByName(kSec).SetAsInteger(v);
            sepet.Post();
        }
        sepet.First();
    }
    // The totals are recomputed even when nothing was stored.
    SepetToplamHesapla();
    // The search box is focused only when it exists and is enabled.
    if (m_araedit && m_araedit->isEnabled()) {
        m_araedit->selectAll();
        m_araedit->setFocus();
    }
}

void TSepetSayfasi::isaretlemeKilidi(bool kilitli)
{
    m_isaretleniyor = kilitli;
    // The flag is what hepsiniIsaretle checks; disabling the grid also stops column refitting on
    // resize.
    for (QWidget *w : std::initializer_list<QWidget *>{cxGrid2, Button4, Button5, Panel4})
        w->setEnabled(!kilitli);
}

void TSepetSayfasi::Deitir1Click()
{
    // Needs a focused row whose SIRANO the dataset can locate; otherwise nothing happens.
    if (cxGrid2->focusedRow() < 0 || !cxGrid2->locateFocused(kSirano))
        return;
    const int sirano = sepet.FieldByName(kSirano).AsInteger();
    // Chosen by column caption: "Seç" flips the mark, any other column opens the change dialog.
    if (cxGrid2->focusedColumnCaption() != QStringLiteral("Seç")) {
        sepetSatiriDegistir(sirano);
        return;
    }
    // A mark of 0 becomes 1 and any other value 0; the totals are recomputed only when the server
    // stored it.
    if (isaretle(sepet.FieldByName(kSec).AsInteger() == 0 ? 1 : 0))
        SepetToplamHesapla();
}

// ---- changing and deleting lines ----------------------------------------------------------------

void TSepetSayfasi::SepetSatiriDegistir(int sirano)
{
    calistir([this, sirano] { sepetSatiriDegistir(sirano); });
}

void TSepetSayfasi::sepetSatiriDegistir(int sirano)
{
    // Nothing happens when the cart is not loaded or the line is gone.
    if (!sepet.Active() || !sepet.Locate(kSirano, sirano))
        return;
    // The stock picture uses the line's STOKNO (0 when the field is missing) and is put into the
    // dialog before it opens.
    katalog::StokResmi resim(bagc, tamSayi(sepet, "STOKNO"), window());
    Tstokayarinti dlg(window());
    resim.goster(dlg);
    katalog::DegistirmeIcinDoldur(dlg, sepet);
    if (services::current().execModal(dlg) != QDialog::Accepted)
        return;
    const double miktar = dlg.miktar();
    SepetSatiriGuncelle(sirano, miktar, dlg.birimfiyat->Value());
    // The cart is loaded again whatever the update answered.
    sepetiYukle();
}

void TSepetSayfasi::SepetSatiriGuncelle(int sirano, double miktar, double fiyat)
{
    // The line may have moved while the dialog was open.
    if (!sepet.Active() || !sepet.Locate(kSirano, sirano))
        return;
    int sonuc = 0;
    // This call uses the main connection rather than a clone; false (not connected) leaves the
    // cart as it is.
    if (!UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &proxy) {
            sonuc = katalog::SepetSatiriGuncelleCagrisi(proxy, sbilgi, sepet, miktar, fiyat);
        }))
        return;
    // Only an answer of 1 reloads the cart here.
    if (sonuc == 1)
        sepetiYukle();
}

void TSepetSayfasi::SatrSil1Click()
{
    if (cxGrid2->focusedRow() < 0 || !cxGrid2->locateFocused(kSirano))
        return;
    const int sirano = sepet.FieldByName(kSirano).AsInteger();
    // Sent with the deletion: BARKOD and STOKADI joined by a hyphen, each empty when its field is
    // missing.
    const QString not_ = metin(sepet, "BARKOD") + QLatin1Char('-') + metin(sepet, "STOKADI");
    if (MesajGoster(QStringLiteral("Satırı silmek istiyor musunuz "), mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    // The server gets a copy of the session record, not the record itself.
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    int sonuc = 0;
    if (!UzakCagri(bagc, Acilis::Bildir,
                   [&](TServerMethods1Client &proxy) { sonuc = proxy.SepetSatirSil(kopya, sirano, not_); }))
        return;
    // The cart is reloaded before the message, whatever the answer.
    sepetiYukle();
    // A positive answer: the line is gone.
    if (sonuc > 0)
        MesajGoster(QStringLiteral("Satır silindi !"), mtInformation, {mbOK}, mbOK);
    else
        MesajGoster(QStringLiteral("Satır silinemedi !"), mtError, {mbOK}, mbOK);
}

void TSepetSayfasi::HepsiniSil1Click()
{
    if (!VeriVarmi(sepet))
        return;
    if (MesajGoster(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    // The result message is shown from inside the call; a failed connection skips the reload.
    if (!UzakCagri(bagc, Acilis::Bildir, [&](TServerMethods1Client &proxy) {
            // A positive answer (the lines removed): the cart is empty.
            if (proxy.SepetHepsiniSil(kopya) > 0)
                MesajGoster(QStringLiteral("Sepet Silindi !"), mtInformation, {mbOK}, mbOK);
            else
                MesajGoster(QStringLiteral("Sepet Silinemedi !"), mtError, {mbOK}, mbOK);
        }))
        return;
    sepetiYukle();
}

// ---- export and sizing --------------------------------------------------------------------------

void TSepetSayfasi::Button2Click()
{
    // Only a failed export shows an error; any other status ends without a message.
    const grid::ExportResult r = cxGrid2->exportToExcel(this);
    if (r.status == grid::ExportResult::Failed)
        services::ShowException(r.error);
}

grid::PrintDocument TSepetSayfasi::yazdirmaBelgesi(const QString &baslik) const
{
    // The account code and name come from the session, the grid from this page, then the five
    // total labels of the order panel, each captioned by its accessible name.
    grid::PrintDocument belge;
    belge.accountCode = sbilgi.carikod;
    belge.accountName = sbilgi.CariAdi;
    belge.title = baslik;
    belge.grid = cxGrid2;
    const TToplamPaneli &p = *Panel4->Panel6;
    for (const QLabel *l : {p.aratoplaml, p.indiriml, p.nettutarl, p.vergil, p.geneltoplaml})
        belge.totals.append({l->accessibleName(), l->text()});
    return belge;
}

void TSepetSayfasi::Yazdir()
{
    // The cart printed as the grid shows it, with this page as the dialog's parent.
    const grid::PrintResult r = grid::printDocument(this, yazdirmaBelgesi(QStringLiteral("Sepet")));
    if (r.status == grid::PrintResult::Failed)
        services::ShowException(r.error);
}

void TSepetSayfasi::OnayiYazdir(QWidget *onay, const TSiparisOzeti &ozet, const QString &uyari)
{
    // Summary pairs in this order; "Kargo:" appears twice, first for the cargo type, then for the
    // firm.
    grid::PrintDocument belge = yazdirmaBelgesi(QStringLiteral("Sipariş Onay"));
    belge.summary = {{QStringLiteral("Kullanıcı:"), ozet.kullanici}, {QStringLiteral("Cari:"), ozet.cari},
                     {QStringLiteral("Teslim:"), ozet.teslim},       {QStringLiteral("Kargo:"), ozet.kargoTuru},
                     {QStringLiteral("Tutar:"), ozet.tutar},         {QStringLiteral("Kargo:"), ozet.kargoFirma},
                     {QStringLiteral("Açıklama:"), ozet.aciklama}};
    belge.warning = uyari;
    // The lines of the order: the marked ones.
    const int sec = sepet.FieldIndex(kSec);
    // SEC's index is looked up once; with no such field it is -1 and no line prints. Otherwise a
    // line prints only when its SEC is 1, so a line holding 0 is left out.
    belge.rows = [this, sec](int satir) { return sec >= 0 && sepet.value(satir, sec).toInt() == 1; };
    // The confirmation dialog is the print dialog's parent.
    const grid::PrintResult r = grid::printDocument(onay, belge);
    if (r.status == grid::PrintResult::Failed)
        services::ShowException(r.error);
}

// A screen wider than 1152 pixels gets the column weights, a narrower or equal one a best fit:
// 1280 weights, 1024 best fit.
void TSepetSayfasi::SepetKolonlariniAyarla()
{
    // When only columns of weight 0 are visible the widths stay as they are.
    if (ekranGenisligi() > 1152)
        cxGrid2->applyWeights();
    else
        cxGrid2->bestFit();
}
