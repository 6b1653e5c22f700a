/*
 * Shows one account's open order lines in a grid with footer sums and a totals panel. It loads the
 * focused line's order footer in the background and sends delete, change and re-price requests for
 * a line. BakiyeAlalim fills bakiyesepet over bagim; BakiyeToplamHesapla then writes the totals,
 * and DipBilgileriYaz writes the footer from asagi. Each change reads the focused line into a
 * Satir, asks the user, sends the call through degisiklikGonder and reloads the list. Callers set
 * bagim and bilgi and apply RolDuzeniUygula before loading.
 */
#include "tbakiyesiparisler.h"

#include "gecmiskolonlari.h"
#include "gecmisortak.h"
#include "tbakiyedegistir.h"
#include "tfiyatdegistir.h"
#include "tsiparisdippaneli.h"

#include "platform/grid/datagrid.h"
#include "platform/services/services.h"
#include "platform/widgets/legend.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/theme.h"
#include "remote/uzakcagri.h"
#include "session/async.h"
#include "session/ortak.h"
#include "session/sepettoplam.h"
#include "session/ttoplampaneli.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>
#include <optional>

// The focused line's values the three changes read.
struct Tbakiyesiparisler::Satir {
    int stokno = 0;    // STOK_STOKNO
    int sirano = 0;    // SIRANO: the cart line it was ordered from
    int stokharNo = 0; // STOKHAR_NO: the order line
    double miktar = 0; // ordered
    double kalan = 0;  // open
    double teslimedilen = 0;
    double birimfiyat = 0;
    double indirim = 0; // INDIRIMORANI1
    QString barkod, aciklama, finishkod, marka, model, eldeki;
};

namespace {

// The key of a line's order. It is read from the focused row to load that order's footer.
const QString kIdno = QStringLiteral("IDNO");

} // namespace

Tbakiyesiparisler::Tbakiyesiparisler(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("bakiyesiparisler"));
    setWindowTitle(QStringLiteral("Bakiye Siparişler"));
    setFont(widgets::programFontPx(11));
    resize(1284, 636);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    cxGrid2 = gecmis::izgaraKur(this, "cxGrid2", "cxGridDBTableView1", gecmis::bakiyeKolonlari(),
                                gecmis::gecmisSecenekleri());
    // The grid footer shows the number of lines under the date column and the sums of ordered and
    // open quantities.
    cxGrid2->setFooterSummaries({
        {QStringLiteral("VERILISTARIHI"), grid::SummaryKind::Count, {}, {}},
        {QStringLiteral("MIKTAR"), grid::SummaryKind::Sum, {}, {}},
        {QStringLiteral("KALAN"), grid::SummaryKind::Sum, {}, {}},
    });
    cxGrid2->setDataSet(&bakiyesepet);
    l->addWidget(cxGrid2, 1);
    Panel3 = widgets::stateLegend(this);
    l->addWidget(Panel3);
    Panel1 = new TSiparisDipPaneli(this);
    l->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    B1 = widgets::menuItem(PopupMenu1, "B1", QStringLiteral("Bakiyeyi Sil"));
    widgets::menuSeparator(PopupMenu1, "N1");
    B2 = widgets::menuItem(PopupMenu1, "B2", QStringLiteral("Bakiye Değiştir"));
    widgets::menuSeparator(PopupMenu1, "N2");
    F1 = widgets::menuItem(PopupMenu1, "F1", QStringLiteral("Fiyat Değiştir"));
    // Stays hidden until RolDuzeniUygula unlocks it for MusteriTipi 2. F1Click checks the same
    // visibility.
    F1->setVisible(false);
    cxGrid2->setPopupMenu(PopupMenu1);
    // All three menu handlers go through calistir, so they share one error path.
    connect(B1, &QAction::triggered, this, [this] { calistir([this] { B1Click(); }); });
    connect(B2, &QAction::triggered, this, [this] { calistir([this] { B2Click(); }); });
    connect(F1, &QAction::triggered, this, [this] { calistir([this] { F1Click(); }); });

    // The column sizing is redone on every resize of the grid; see KolonlariAyarla.
    connect(cxGrid2, &grid::DataGrid::resized, this, &Tbakiyesiparisler::KolonlariAyarla);
    connect(cxGrid2, &grid::DataGrid::focusedRowChanged, this, [this](int satir) {
        // A negative row means nothing is focused, for example in an empty list. An invalid IDNO
        // means the cell holds nothing. Either case leaves the footer as it is.
        if (satir < 0)
            return;
        const QVariant idno = cxGrid2->focusedValue(kIdno);
        if (idno.isValid())
            SiparisDipYukle(idno.toInt());
    });
    connect(Panel1->Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Panel1->Button2, &QPushButton::clicked, this, [this] { gecmis::excelKaydet(cxGrid2, this); });
}

Tbakiyesiparisler::~Tbakiyesiparisler()
{
    // The grid is a child widget, and QWidget deletes children only after bakiyesepet, a member,
    // has already been destroyed. Deleting the grid here first keeps it from outliving the data
    // set it was given with setDataSet.
    delete cxGrid2;
}

void Tbakiyesiparisler::calistir(const std::function<void()> &isi)
{
    HataGostererek(isi);
}

void Tbakiyesiparisler::RolDuzeniUygula(int musteriTipi, Yer yer)
{
    // A column that is shown is also put in the column chooser, so the user can hide it again.
    const auto goster = [this](const char *alan) {
        cxGrid2->setColumnVisible(QLatin1String(alan), true);
        cxGrid2->setColumnInChooser(QLatin1String(alan), true);
    };
    // The branches are not exclusive. Type 2 gets ILKFIYAT and F1 here, and ELDEKI below as well.
    if (musteriTipi == 2) {
        goster("ILKFIYAT");
        F1->setVisible(true);
    }
    if (musteriTipi == 1 || musteriTipi == 2) {
        goster("ELDEKI");
        if (yer == Yer::Sekme) {
            goster("ALINANSIPARIS");
            goster("VERILENSIPARIS");
        }
    }
    // Any other type, 0 included, keeps the grid's default columns.
    if (musteriTipi == 3) {
        cxGrid2->setColumnVisible(QStringLiteral("DURUM"), false);
        cxGrid2->setColumnInChooser(QStringLiteral("DURUM"), false);
    }
}

bool Tbakiyesiparisler::BakiyeAlalim()
{
    if (!bagim)
        return false;
    const int carino = bilgi.CARINO;
    // SatirlariDoldur fills bakiyesepet inside the call. When UzakCagri returns false, nothing
    // after it runs, so the totals remain those of the previous list.
    if (!UzakCagri(*bagim, Acilis::DogrudanBildir,
                   [&](TServerMethods1Client &p) { SatirlariDoldur(p.BakiyelerVer2(carino), bakiyesepet); }))
        return false;
    BakiyeToplamHesapla();
    // The first line's order in the footer, as when the user lands on the list.
    if (cxGrid2->focusedRow() < 0 && bakiyesepet.RecordCount() > 0)
        cxGrid2->setFocusedRow(0);
    return true;
}

void Tbakiyesiparisler::Goster()
{
    gecmis::pencereYerlestir(this, 50, -1, 100, 150);
}

void Tbakiyesiparisler::BakiyeToplamHesapla()
{
    TSepetToplam t;
    {
        data::DisabledControls kapali(bakiyesepet);
        // ToplamSatirlari::Hepsi sums every line. The sum runs while the DisabledControls guard on
        // bakiyesepet is alive, and the guard ends with the block before the panel is written.
        t = SepetToplamiHesapla(bakiyesepet, ToplamSatirlari::Hepsi);
    }
    Panel1->toplam->Yaz(t, true);
    DipBilgileriYaz();
}

void Tbakiyesiparisler::DipBilgileriYaz()
{
    // asagi holds the last footer loaded; it is empty until one arrives. dipYazildi then tells
    // listeners that the footer was rewritten.
    Panel1->DipYaz(asagi, false);
    Q_EMIT dipYazildi();
}

void Tbakiyesiparisler::SiparisDipYukle(int idno)
{
    if (!bagim)
        return;
    // In the background, so that moving through the list never waits for the server; the
    // newest focus wins.
    const int nesil = ++m_dipNesli;
    // The worker uses its own clone of the connection, which the shared pointer keeps alive for
    // the length of the call.
    std::shared_ptr<TSQLConnection> klon = bagim->Clone();
    // The result travels in a shared optional. The completion skips it if the worker never
    // assigned it.
    auto dip = std::make_shared<std::optional<TSiparisDipAyrinti>>();
    // The QPointer lets the completion see whether the form was deleted in the meantime; the tab
    // deletes it on hide.
    QPointer<Tbakiyesiparisler> self(this);
    Async([klon, idno, dip] {
        try {
            UzakCagri(*klon, Acilis::Dogrudan, [&](TServerMethods1Client &p) {
                // A null answer becomes an empty footer, which then clears the previous line's
                // footer.
                const TSiparisDipAyrinti *gelen = p.SiparisAytintisiDip(0, idno);
                *dip = gelen ? *gelen : TSiparisDipAyrinti();
            });
        } catch (const std::exception &) {
            // The footer stays empty: a box on every arrow key would be worse.
            *dip = TSiparisDipAyrinti();
        }
    })->Await([self, nesil, dip] {
        if (!self || self->m_dipNesli != nesil || !dip->has_value())
            return;
        self->asagi.Kopyala(**dip);
        self->DipBilgileriYaz();
    });
}

void Tbakiyesiparisler::KolonlariAyarla()
{
    // m_ekranGenisligi overrides the screen width. Otherwise the width comes from the window's
    // screen, then the primary screen, and is 0 when neither exists.
    int ekran = m_ekranGenisligi;
    if (ekran <= 0) {
        const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        ekran = s ? s->geometry().width() : 0;
    }
    // Above 1152 pixels the columns share the width by their weights. At 1152 or less, including 0
    // when no screen is found, they are fitted to their content.
    if (ekran > 1152) {
        cxGrid2->beginUpdate();
        cxGrid2->applyWeights();
        cxGrid2->endUpdate();
    } else {
        cxGrid2->bestFit();
    }
}

bool Tbakiyesiparisler::odaktakiSatir(Satir &s) const
{
    // With no focused row, all three change handlers do nothing.
    if (cxGrid2->focusedRow() < 0)
        return false;
    const auto deger = [this](const char *alan) { return cxGrid2->focusedValue(QLatin1String(alan)); };
    s.stokno = deger("STOK_STOKNO").toInt();
    s.sirano = deger("SIRANO").toInt();
    s.stokharNo = deger("STOKHAR_NO").toInt();
    s.miktar = deger("MIKTAR").toDouble();
    s.kalan = deger("KALAN").toDouble();
    s.teslimedilen = deger("TESLIMEDILEN").toDouble();
    s.birimfiyat = deger("BIRIMFIYAT").toDouble();
    s.indirim = deger("INDIRIMORANI1").toDouble();
    s.barkod = deger("BARKOD").toString();
    s.aciklama = deger("ACIKLAMA").toString();
    s.finishkod = deger("FINISHKOD").toString();
    s.marka = deger("MARKA").toString();
    s.model = deger("MODEL").toString();
    s.eldeki = deger("ELDEKI").toString();
    return true;
}

template <class Cagri>
std::optional<bool> Tbakiyesiparisler::degisiklikGonder(const Satir &s, Cagri cagri)
{
    // The call gets a fresh copy of bilgi, so anything it writes into the copy never reaches bilgi
    // itself.
    TSonucBilgisi kopya;
    kopya.Kopyala(bilgi);
    int sonuc = 0;
    // A failed connection returns nullopt before the list is reloaded. Otherwise the change counts
    // as applied only when the call returns 1.
    if (!UzakCagri(*bagim, Acilis::DogrudanBildir, [&](TServerMethods1Client &p) { sonuc = cagri(p, kopya); }))
        return std::nullopt;
    // The list is reloaded after any answer, whether the server applied the change or refused it.
    BakiyeAlalim();
    // The user stays on the line he changed while it is still open.
    if (bakiyesepet.Active() && bakiyesepet.Locate(QStringLiteral("STOKHAR_NO"), s.stokharNo))
        cxGrid2->setFocusedRow(bakiyesepet.RecNo());
    return sonuc == 1;
}

void Tbakiyesiparisler::B1Click()
{
    Satir s;
    if (!bagim || !odaktakiSatir(s))
        return;
    // The default button is No, so a stray Enter never deletes a line.
    if (MesajGoster(QStringLiteral("Sipariş Bakiyesini Silmek İstiyor musunuz ?"), mtConfirmation, {mbYes, mbNo},
                    mbNo) != mrYes)
        return;
    const std::optional<bool> silindi = degisiklikGonder(s, [&](TServerMethods1Client &p, TSonucBilgisi &k) {
        return p.BakiyeDuzenle(k, s.stokno, s.sirano, s.stokharNo, s.miktar, s.kalan, s.barkod);
    });
    // Only a refusal is reported. A success shows nothing, and a failed connection has already
    // shown its own message.
    if (silindi == false)
        MesajGoster(QStringLiteral("Bakiye Silinemedi !"), mtError, {mbOK}, mbOK);
}

void Tbakiyesiparisler::B2Click()
{
    Satir s;
    if (!bagim || !odaktakiSatir(s))
        return;
    // Here the default is Yes, unlike deletion.
    if (MesajGoster(QStringLiteral("Sipariş Bakiyesini Değiştirmek İstiyor musunuz ?"), mtConfirmation,
                    {mbYes, mbNo}, mbYes) != mrYes)
        return;
    Tbakiyedegistir dlg(this);
    dlg.barkod->setText(s.barkod);
    dlg.adi->setText(s.aciklama);
    dlg.finishkod->setText(s.finishkod);
    dlg.marka->setText(s.marka);
    dlg.model->setText(s.model);
    dlg.alinansiparis->setText(Tbakiyedegistir::MiktarYazisi(s.miktar));
    dlg.teslimedilen->setText(Tbakiyedegistir::MiktarYazisi(s.teslimedilen));
    dlg.eskibakiye->setText(Tbakiyedegistir::MiktarYazisi(s.kalan));
    dlg.elimizde->setText(s.eldeki);
    // The stock-on-hand value is shown only when MusteriTipi is not 0.
    dlg.elimizde->setVisible(bilgi.MusteriTipi != 0);
    if (services::current().execModal(dlg) != QDialog::Accepted)
        return;
    // adet holds 1 to 1000, so the new balance sent is never below 1. The same value goes in both
    // quantity arguments.
    const double yeni = dlg.adet->value();
    const std::optional<bool> degisti = degisiklikGonder(s, [&](TServerMethods1Client &p, TSonucBilgisi &k) {
        return p.BakiyeDegistir(k, s.stokno, s.sirano, s.stokharNo, yeni, yeni, s.barkod);
    });
    if (degisti == true)
        MesajGoster(QStringLiteral("Bakiye Değiştirildi !"), mtInformation, {mbOK}, mbOK);
    else if (degisti == false)
        MesajGoster(QStringLiteral("Bakiye Değiştirilemedi !"), mtError, {mbOK}, mbOK);
}

void Tbakiyesiparisler::F1Click()
{
    Satir s;
    // F1->isVisible() repeats the role check of RolDuzeniUygula, so the handler does nothing for a
    // type that never unlocked it.
    if (!bagim || !F1->isVisible() || !odaktakiSatir(s))
        return;
    Tfiyatdegistir dlg(this);
    dlg.Doldur(s.birimfiyat, s.indirim);
    if (services::current().execModal(dlg) != QDialog::Accepted)
        return;
    const double iskonto = dlg._iskonto->value();
    const double fiyat = dlg._fiyat->value();
    const std::optional<bool> degisti = degisiklikGonder(s, [&](TServerMethods1Client &p, TSonucBilgisi &k) {
        // The price change sends 0 as the stock number and the ordered quantity twice, together
        // with the price and discount read from the dialog.
        return p.BakiyeFiyatDegistir(k, 0, s.sirano, s.stokharNo, s.miktar, s.miktar, s.barkod, fiyat, iskonto);
    });
    if (degisti == true) {
        // Success is shown in a QMessageBox whose Ok button reads "Tamam". A refusal uses
        // MesajGoster, like the other changes.
        QMessageBox kutu(QMessageBox::Information, QStringLiteral("Bilgi"), QStringLiteral("Fiyat Değiştirildi !"),
                         QMessageBox::Ok, this);
        kutu.button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
        services::current().execModal(kutu);
    } else if (degisti == false) {
        MesajGoster(QStringLiteral("Fiyat Değiştirilemedi !"), mtError, {mbOK}, mbOK);
    }
}
