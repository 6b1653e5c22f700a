#include "tsepetsayfasi.h"

#include "sepetkolonlari.h"
#include "sepettoplam.h"
#include "tradiogrubu.h"

#include "catalogue/sepeteekle.h"
#include "catalogue/tstokayarinti.h"
#include "platform/grid/datagrid.h"
#include "platform/services/services.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "remote/sonuclar.h"
#include "remote/tservermethods1client.h"
#include "session/async.h"
#include "session/ortak.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kSec = QStringLiteral("SEC");
const QString kSirano = QStringLiteral("SIRANO");
const QColor kYaziRengi(0x43, 0x4C, 0x58);

QString metin(const data::ClientDataSet &ds, const char *alan)
{
    const data::Field *f = ds.FindField(QLatin1String(alan));
    return f ? f->AsString() : QString();
}

double sayi(const data::ClientDataSet &ds, const char *alan)
{
    const data::Field *f = ds.FindField(QLatin1String(alan));
    return f ? f->AsFloat() : 0.0;
}

int tamSayi(const data::ClientDataSet &ds, const char *alan)
{
    const data::Field *f = ds.FindField(QLatin1String(alan));
    return f ? f->AsInteger() : 0;
}

QLabel *toplamEtiketi(QWidget *parent, const char *name, const QString &text, bool kalin, Qt::Alignment hiza)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QLatin1String(name));
    l->setFont(widgets::programFontPx(13, kalin));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kYaziRengi);
    l->setPalette(p);
    l->setAlignment(hiza | Qt::AlignVCenter);
    return l;
}

} // namespace

TSepetSayfasi::TSepetSayfasi(const TSepetBaglami &baglam, QWidget *parent)
    : QWidget(parent), bagc(baglam.bagc), sbilgi(baglam.sbilgi), m_menu(baglam.PopupMenu1),
      m_araedit(baglam.araedit), m_basligiYaz(baglam.basligiYaz)
{
    setObjectName(QStringLiteral("TSepetSayfasi"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildGrid();
    buildSelectionPanel();
    buildOrderPanel();
    layout->addWidget(cxGrid2, 1);
    layout->addWidget(panelsec);
    layout->addWidget(Panel4);
    baglaMenu();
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
    cxGrid2->setFooterSummaries({
        {QStringLiteral("VERILISTARIHI"), grid::SummaryKind::Count, {}, {}},
        {QStringLiteral("MIKTAR"), grid::SummaryKind::Sum, {}, {}},
        {QStringLiteral("NETTUTAR"), grid::SummaryKind::Sum, {}, {}},
    });
    cxGrid2->setDataSet(&sepet);
    connect(cxGrid2, &grid::DataGrid::resized, this, [this] {
        if (cxGrid2->isEnabled())
            SepetKolonlariniAyarla();
    });
    connect(cxGrid2, &grid::DataGrid::doubleClicked, this, [this] { calistir([this] { Deitir1Click(); }); });
}

void TSepetSayfasi::buildSelectionPanel()
{
    panelsec = new QWidget(this);
    panelsec->setObjectName(QStringLiteral("panelsec"));
    panelsec->setFixedHeight(41);
    auto *l = new QHBoxLayout(panelsec);
    l->setContentsMargins(2, 2, 2, 2);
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
    lbluyarbakiye = new QLabel(panelsec);
    lbluyarbakiye->setObjectName(QStringLiteral("lbluyarbakiye"));
    lbluyarbakiye->setFont(widgets::programFontPx(16, true));
    lbluyarbakiye->setStyleSheet(QStringLiteral("color: #FF0000;"));
    lbluyarbakiye->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbluyarbakiye->setTextFormat(Qt::PlainText);
    l->addWidget(lbluyarbakiye, 1);

    connect(Button4, &QPushButton::clicked, this, [this] { calistir([this] { hepsiniIsaretle(1); }); });
    connect(Button5, &QPushButton::clicked, this, [this] { calistir([this] { hepsiniIsaretle(0); }); });
}

void TSepetSayfasi::buildOrderPanel()
{
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(131);
    auto *l = new QHBoxLayout(Panel4);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(4);

    teslimbox = new TRadioGrubu(QStringLiteral("Teslim Durumu"), Panel4);
    teslimbox->setObjectName(QStringLiteral("teslimbox"));
    teslimbox->setFixedWidth(135);
    boxkargo = new TRadioGrubu(QStringLiteral("Kargo Türleri"), Panel4);
    boxkargo->setObjectName(QStringLiteral("boxkargo"));
    boxkargo->setFixedWidth(208);
    l->addWidget(teslimbox);
    l->addWidget(boxkargo);

    kargoGrubu = new QGroupBox(QStringLiteral("Kargo"), Panel4);
    kargoGrubu->setObjectName(QStringLiteral("kargoGrubu"));
    auto *kl = new QVBoxLayout(kargoGrubu);
    kl->setContentsMargins(6, 4, 6, 4);
    kargocombo = new QComboBox(kargoGrubu);
    kargocombo->setObjectName(QStringLiteral("kargocombo"));
    kargocombo->setEditable(false);
    kargocombo->setAccessibleName(QStringLiteral("Kargo"));
    uyarikargo = new QLabel(kargoGrubu);
    uyarikargo->setObjectName(QStringLiteral("uyarikargo"));
    uyarikargo->setFixedSize(210, 59);
    uyarikargo->setWordWrap(true);
    uyarikargo->setTextFormat(Qt::PlainText);
    uyarikargo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    kl->addWidget(kargocombo);
    kl->addWidget(uyarikargo);
    l->addWidget(kargoGrubu);

    mesajGrubu = new QGroupBox(QStringLiteral("Mesaj"), Panel4);
    mesajGrubu->setObjectName(QStringLiteral("mesajGrubu"));
    auto *ml = new QVBoxLayout(mesajGrubu);
    ml->setContentsMargins(6, 4, 6, 4);
    aciklamagir = new QPlainTextEdit(mesajGrubu);
    aciklamagir->setObjectName(QStringLiteral("aciklamagir"));
    aciklamagir->setAccessibleName(QStringLiteral("Mesaj"));
    aciklamagir->setFont(widgets::programFontPx(11, true));
    aciklamagir->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: #F6F9FB; }"));
    aciklamagir->setTabChangesFocus(true);
    ml->addWidget(aciklamagir);
    l->addWidget(mesajGrubu, 1);

    Panel6 = new QWidget(Panel4);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel6->setMinimumWidth(200); // the whole panel still fits a 1024-pixel screen
    auto *tl = new QGridLayout(Panel6);
    tl->setContentsMargins(6, 2, 6, 2);
    tl->setVerticalSpacing(0);
    struct Satir {
        const char *baslik;
        const char *ad;
        const char *ilk;
        QLabel **etiket;
    };
    const Satir satirlar[] = {
        {"Toplam:", "aratoplaml", "Aratoplam:", &aratoplaml},
        {"İndirim Toplam:", "indiriml", "İndirim Toplam:", &indiriml},
        {"Ara Toplam:", "nettutarl", "İndirim Toplam:", &nettutarl},
        {"Vergi:", "vergil", "Vergi:", &vergil},
        {"Genel Toplam:", "geneltoplaml", "Genel Toplam:", &geneltoplaml},
    };
    int r = 0;
    for (const Satir &s : satirlar) {
        const bool son = r == 4;
        const QString baslik = QString::fromUtf8(s.baslik);
        tl->addWidget(toplamEtiketi(Panel6, nullptr, baslik, son, Qt::AlignLeft), r, 0);
        *s.etiket = toplamEtiketi(Panel6, s.ad, QString::fromUtf8(s.ilk), son, Qt::AlignRight);
        (*s.etiket)->setAccessibleName(baslik);
        tl->addWidget(*s.etiket, r, 1);
        ++r;
    }
    tl->setColumnStretch(1, 1);
    l->addWidget(Panel6);

    auto *dugmeler = new QWidget(Panel4);
    dugmeler->setObjectName(QStringLiteral("GridPanel2"));
    auto *dl = new QVBoxLayout(dugmeler);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(4);
    Button1 = new QPushButton(QStringLiteral("Gönder"), dugmeler);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Excel Kaydet"), dugmeler);
    Button2->setObjectName(QStringLiteral("Button2"));
    // One column for both buttons: 94 wide unless the caption needs more.
    const int genislik = qMax(94, Button2->sizeHint().width());
    Button1->setFixedSize(genislik, 58);
    Button2->setFixedWidth(genislik);
    Button2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    dl->addWidget(Button1);
    dl->addWidget(Button2);
    l->addWidget(dugmeler);

    connect(boxkargo, &TRadioGrubu::Click, this, [this] { calistir([this] { boxkargoClick(); }); });
    connect(kargocombo, &QComboBox::activated, this, [this] { kargocomboChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { calistir([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { calistir([this] { Button2Click(); }); });
}

void TSepetSayfasi::baglaMenu()
{
    if (!m_menu)
        return;
    cxGrid2->setPopupMenu(m_menu);
    const auto bagla = [this](const char *ad, void (TSepetSayfasi::*isleyici)()) {
        if (auto *a = m_menu->findChild<QAction *>(QLatin1String(ad)))
            connect(a, &QAction::triggered, this,
                    [this, isleyici] { calistir([this, isleyici] { (this->*isleyici)(); }); });
    };
    bagla("Deitir1", &TSepetSayfasi::Deitir1Click);
    bagla("SatrSil1", &TSepetSayfasi::SatrSil1Click);
    bagla("HepsiniSil1", &TSepetSayfasi::HepsiniSil1Click);
}

void TSepetSayfasi::calistir(const std::function<void()> &isi)
{
    try {
        isi();
    } catch (const std::exception &e) {
        if (sepet.State() != data::DataSetState::Browse && sepet.Active())
            sepet.Cancel();
        services::ShowException(QString::fromUtf8(e.what()));
    }
}

int TSepetSayfasi::ekranGenisligi() const
{
    if (m_ekranGenisligi > 0)
        return m_ekranGenisligi;
    const QScreen *ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    return ekran ? ekran->geometry().width() : 0;
}

void TSepetSayfasi::RolDuzeniUygula(int musteriTipi)
{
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
        lbluyarbakiye->clear();
        CariBakiyeUyariBak();
        sepetiYukle();
        TeslimKargoTurleriYukle();
    });
}

void TSepetSayfasi::CariBakiyeUyariBak()
{
    const int nesil = ++m_uyariNesli;
    const int carino = sbilgi.CARINO;
    QPointer<TSepetSayfasi> sayfa(this);
    // Cloned here, so that the worker never reads the main connection while it is in use.
    std::shared_ptr<TSQLConnection> klon = bagc.Clone();
    RunDetached([sayfa, nesil, carino, klon] {
        if (!BaglantiKur(*klon, 0))
            return;
        QString yazi;
        try {
            TServerMethods1Client proxy(klon->DBXConnection());
            yazi = proxy.CariVadeGunGecmismiBul(carino);
        } catch (const std::exception &) {
            yazi.clear();
        }
        klon->Close();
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
    std::unique_ptr<TSQLConnection> klon = bagc.Clone();
    if (!BaglantiKur(*klon, 1))
        return;
    {
        TServerMethods1Client proxy(klon->DBXConnection());
        const QVariant paket = proxy.SepetVer2(sbilgi.CARINO);
        if (sepet.Active() && sepet.State() != data::DataSetState::Browse)
            sepet.Cancel();
        PaketiYukle(sepet, paket, klon->KodSayfasi);
        SayiAlanlariniBicimle(sepet);
    }
    klon->Close();
    if (m_basligiYaz)
        m_basligiYaz(sepet.RecordCount());
    SepetToplamHesapla();
}

void TSepetSayfasi::SepetToplamHesapla()
{
    sepet.DisableControls();
    TSepetToplam t;
    try {
        t = SepetToplamiHesapla(sepet);
    } catch (...) {
        sepet.EnableControls();
        throw;
    }
    aratoplaml->setText(TutarYazisi(t.ara));
    indiriml->setText(TutarYazisi(t.ind));
    vergil->setText(TutarYazisi(t.vergi));
    nettutarl->setText(TutarYazisi(t.net));
    geneltoplaml->setText(TutarYazisi(t.genel));
    sepet.EnableControls();
}

// ---- marks ------------------------------------------------------------------------------------

bool TSepetSayfasi::SepetSecimKaydet(int sirano, int secim)
{
    std::unique_ptr<TSQLConnection> klon = bagc.Clone();
    if (!BaglantiKur(*klon, 1))
        return false;
    try {
        TServerMethods1Client proxy(klon->DBXConnection());
        proxy.SepetSecimGuncelle(sirano, secim);
    } catch (const std::exception &) {
        klon->Close();
        return false;
    }
    klon->Close();
    return true;
}

void TSepetSayfasi::hepsiniIsaretle(int v)
{
    if (VeriVarmi(sepet)) {
        data::Field &sec = sepet.FieldByName(kSec);
        const data::Field &sirano = sepet.FieldByName(kSirano);
        sepet.First();
        while (!sepet.Eof()) {
            sepet.Edit();
            sec.SetAsInteger(v);
            sepet.Post();
            SepetSecimKaydet(sirano.AsInteger(), v);
            sepet.Next();
        }
    }
    SepetToplamHesapla();
    if (m_araedit && m_araedit->isEnabled()) {
        m_araedit->selectAll();
        m_araedit->setFocus();
    }
}

void TSepetSayfasi::Deitir1Click()
{
    if (cxGrid2->focusedRow() < 0 || !cxGrid2->locateFocused(kSirano))
        return;
    const int sirano = sepet.FieldByName(kSirano).AsInteger();
    if (cxGrid2->focusedColumnCaption() != QStringLiteral("Seç")) {
        sepetSatiriDegistir(sirano);
        return;
    }
    data::Field &sec = sepet.FieldByName(kSec);
    const int yeni = sec.AsInteger() == 0 ? 1 : 0;
    sepet.Edit();
    sec.SetAsInteger(yeni);
    sepet.Post();
    SepetSecimKaydet(sirano, yeni);
    SepetToplamHesapla();
}

// ---- changing and deleting lines ----------------------------------------------------------------

void TSepetSayfasi::SepetSatiriDegistir(int sirano)
{
    calistir([this, sirano] { sepetSatiriDegistir(sirano); });
}

void TSepetSayfasi::sepetSatiriDegistir(int sirano)
{
    if (!sepet.Active() || !sepet.Locate(kSirano, sirano))
        return;
    Tstokayarinti dlg(window());
    katalog::StokResmiYukle(bagc, tamSayi(sepet, "STOKNO"), dlg.Image1);
    katalog::DegistirmeIcinDoldur(dlg, sepet);
    if (services::current().execModal(dlg) != QDialog::Accepted)
        return;
    const double miktar = dlg.miktar();
    SepetSatiriGuncelle(sirano, miktar, dlg.birimfiyat->Value());
    sepetiYukle();
}

void TSepetSayfasi::SepetSatiriGuncelle(int sirano, double miktar, double fiyat)
{
    // The line may have moved while the dialog was open.
    if (!sepet.Active() || !sepet.Locate(kSirano, sirano))
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    if (!BaglantiKur(bagc, 1))
        return;
    int sonuc = 0;
    {
        TServerMethods1Client proxy(bagc.DBXConnection());
        sonuc = proxy.SepetGuncelle2(kopya, sbilgi.CARINO, 0, metin(sepet, "BARKOD"), metin(sepet, "STOKADI"), miktar,
                                     tamSayi(sepet, "KDV"), fiyat, sayi(sepet, "INDIRIMORANI1"), sbilgi.Sirano, sirano,
                                     sayi(sepet, "INDIRIMORANI2"), sayi(sepet, "INDIRIMORANI3"),
                                     sayi(sepet, "INDIRIMORANI4"));
    }
    bagc.Close();
    if (sonuc == 1)
        sepetiYukle();
}

void TSepetSayfasi::SatrSil1Click()
{
    if (cxGrid2->focusedRow() < 0 || !cxGrid2->locateFocused(kSirano))
        return;
    const int sirano = sepet.FieldByName(kSirano).AsInteger();
    const QString not_ = metin(sepet, "BARKOD") + QLatin1Char('-') + metin(sepet, "STOKADI");
    if (MesajGoster(QStringLiteral("Satırı silmek istiyor musunuz "), mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    if (!BaglantiKur(bagc, 1))
        return;
    {
        TSonucBilgisi kopya;
        kopya.Kopyala(sbilgi);
        TServerMethods1Client proxy(bagc.DBXConnection());
        proxy.SepetSatirSil(kopya, sirano, not_);
    }
    bagc.Close();
    sepetiYukle();
    MesajGoster(QStringLiteral("Satır silindi !"), mtInformation, {mbOK}, mbOK);
}

void TSepetSayfasi::HepsiniSil1Click()
{
    if (!VeriVarmi(sepet))
        return;
    if (MesajGoster(QStringLiteral("Tüm Sepeti Silmek İstiyor musunuz "), mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(sbilgi);
    if (!BaglantiKur(bagc, 1))
        return;
    {
        TServerMethods1Client proxy(bagc.DBXConnection());
        proxy.SepetHepsiniSil(kopya);
        MesajGoster(QStringLiteral("Sepet Silindi !"), mtInformation, {mbOK}, mbOK);
    }
    bagc.Close();
    sepetiYukle();
}

// ---- export and sizing --------------------------------------------------------------------------

void TSepetSayfasi::Button2Click()
{
    const grid::ExportResult r = cxGrid2->exportToExcel(this);
    if (r.status == grid::ExportResult::Failed)
        services::ShowException(r.error);
}

void TSepetSayfasi::SepetKolonlariniAyarla()
{
    // When only columns of weight 0 are visible the widths stay as they are.
    if (ekranGenisligi() > 1152)
        cxGrid2->applyWeights();
    else
        cxGrid2->bestFit();
}
