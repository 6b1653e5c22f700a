/*
 * Runs the customer selection dialog: a row of state buttons and a search box above a customer
 * grid, a detail panel on the right, and a context menu of reports. Every count, list and report
 * call goes through bag with a copy of bilgim; without both, these methods return and do nothing.
 * Each list refills CARILER, focuses its first row and redraws the details. Choosing a row writes
 * CARINO, carikod and CariAdi into bilgim and accepts the dialog. The menu items ask for dates and
 * then open a server PDF, or they open the balance window.
 */
#include "tseccari.h"

#include "satiskolonlari.h"

#include "history/tbakiyesiparisler.h"
#include "platform/dataset/fieldtype.h"
#include "platform/dataset/formatfloat.h"
#include "platform/grid/datagrid.h"
#include "platform/services/services.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "remote/records/baglantiu.h"
#include "remote/uzakcagri.h"
#include "session/kimlik.h"
#include "session/ortak.h"
#include "session/sunucupdfi.h"
#include "ttarihsec.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One state button's object name, tooltip (with a line break) and icon. Its caption is written
// later from the server counts.
struct DurumTusu {
    const char *ad;
    const char *ipucu;
    widgets::Icon resim;
};
// By state - 1.
constexpr DurumTusu kDurumTuslari[] = {
    {"sepettus", "Sipariş sepetinde \r\nstok olan carileri listeler.", widgets::Icon::Cart},
    {"alinditus", "Yeni Alınan \r\nSiparişleri Listeler", widgets::Icon::PreviousOrders},
    {"onaylanditus", "Onaylanan Siparişler", widgets::Icon::SelectAll},
    {"goruldutus", "Görülen Siparişler", widgets::Icon::Search},
    {"parcalihazirlandi", "Eksik Hazırlanan siparişler", widgets::Icon::StateSupplying},
    {"hazirlanditus", "Hazırlanan Siparişler", widgets::Icon::StateInStock},
    {"sevktus", "Sevk Edilen Siparişler", widgets::Icon::StateOnTheWay},
};

// A fixed 155 by 60 button whose large red caption is the count written by SepetSayisiYaz or
// TusSonuclari.
QPushButton *durumTusu(QWidget *parent, const char *ad, const QString &ipucu, widgets::Icon resim)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(ad));
    b->setFixedSize(155, 60);
    b->setIcon(widgets::icon(resim));
    b->setIconSize(QSize(32, 32));
    b->setToolTip(ipucu);
    // The caption is only a count: screen readers hear what the button lists.
    b->setAccessibleName(QString(ipucu).replace(QStringLiteral("\r\n"), QString()).simplified());
    b->setFont(widgets::programFontPx(27, true));
    b->setStyleSheet(QStringLiteral("QPushButton { color: #FF0000; }"));
    return b;
}

// A date as the remote methods take it: days since 1899-12-30, no time of day.
double tarihDegeri(QDate d)
{
    return data::tDateTimeFromMsecs(data::msecsFromDate(d));
}

} // namespace

// The layout is built from top to bottom: the button panel and search box, the grid beside the
// detail panel in a splitter, the context menu, and then Seç and Vazgeç.
Tseccari::Tseccari(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("seccari"));
    setWindowTitle(QStringLiteral("Cari Seçimi"));
    setFont(widgets::programFontPx(13));
    resize(1350, 775);
    auto *l = new QVBoxLayout(this);

    auto *ust = new QWidget(this);
    ust->setObjectName(QStringLiteral("Panel1"));
    // buildButtons creates NEdit1, which the end of the constructor focuses, so this call has to
    // come first.
    buildButtons(ust);
    l->addWidget(ust);

    auto *bolucu = new QSplitter(this);
    bolucu->setObjectName(QStringLiteral("Splitter1"));
    cxGrid1 = new grid::DataGrid(bolucu);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->view()->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1->setOptions(satis::cariSecenekleri());
    cxGrid1->setStyles(satis::cariStilleri());
    cxGrid1->setColumns(satis::cariKolonlari());
    cxGrid1->setFooterSummaries({{QStringLiteral("CARIKOD"), grid::SummaryKind::Count, {}, {}}});
    cxGrid1->setDataSet(&CARILER);
    bolucu->addWidget(cxGrid1);
    auto *sag = new QWidget(bolucu);
    sag->setObjectName(QStringLiteral("Panel2"));
    sag->setFixedWidth(380);
    buildDetail(sag);
    bolucu->addWidget(sag);
    bolucu->setStretchFactor(0, 1);
    l->addWidget(bolucu, 1);

    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    C1 = widgets::menuItem(popup, "C1", QStringLiteral("Cari Özeti Göster"));
    widgets::menuSeparator(popup, "N1");
    B1 = widgets::menuItem(popup, "B1", QStringLiteral("Bakiyelerini Göster"));
    widgets::menuSeparator(popup, "N2");
    CariAlSatTablosuSatcl1 = widgets::menuItem(popup, "CariAlSatTablosuSatcl1",
                                               QStringLiteral("Cari Alış Satış Tablosu (Satıcılı)"));
    CariTopluAlacakVadeleri1 = widgets::menuItem(popup, "CariTopluAlacakVadeleri1",
                                                 QStringLiteral("Cari Toplu Alacak Vadeleri"));
    cxGrid1->setPopupMenu(popup);
    connect(C1, &QAction::triggered, this, [this] { HataGostererek([this] { C1Click(); }); });
    connect(B1, &QAction::triggered, this, [this] { HataGostererek([this] { B1Click(); }); });
    connect(CariAlSatTablosuSatcl1, &QAction::triggered, this,
            [this] { HataGostererek([this] { CariAlSatTablosuSatcl1Click(); }); });
    connect(CariTopluAlacakVadeleri1, &QAction::triggered, this,
            [this] { HataGostererek([this] { CariTopluAlacakVadeleri1Click(); }); });

    auto *alt = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("Seç"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *b : {Button1, Button2})
        b->setMinimumSize(120, 40);
    // Enter on the list chooses (the search box keeps its own Enter).
    Button1->setDefault(true);
    alt->addWidget(Button1);
    alt->addStretch(1);
    alt->addWidget(Button2);
    l->addLayout(alt);

    // Every change of the focused row rewrites the detail panel. listele also calls DetayYaz
    // itself after each fill.
    connect(cxGrid1, &grid::DataGrid::focusedRowChanged, this, &Tseccari::DetayYaz);
    // Double click and Seç both go to CariSec, which does nothing unless the focused row has a
    // CARINO above zero.
    connect(cxGrid1, &grid::DataGrid::doubleClicked, this, &Tseccari::CariSec);
    connect(Button1, &QPushButton::clicked, this, &Tseccari::CariSec);
    // Ends the whole program, also when the dialog was opened from the main window.
    connect(Button2, &QPushButton::clicked, this, [this] {
        services::current().exitProcess(0);
        reject();
    });
    NEdit1->setFocus();
}

Tseccari::~Tseccari()
{
    delete cxGrid1;
}

// The first button clears the search text and then searches with the empty text. The seven state
// buttons follow, each bound to its state number.
void Tseccari::buildButtons(QWidget *panel)
{
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto *satir = new QHBoxLayout;
    satir->setSpacing(2);
    sBitBtn2 = durumTusu(panel, "sBitBtn2", QStringLiteral("Tüm Carileri Listeler"), widgets::Icon::Customers);
    satir->addWidget(sBitBtn2);
    connect(sBitBtn2, &QPushButton::clicked, this, [this] {
        NEdit1->clear();
        HataGostererek([this] { CarileriListele(); });
        aramaKutusunaDon();
    });
    // For example, the third entry (onaylanditus) asks CariSepetVer for state 3.
    for (int i = 0; i < 7; ++i) {
        const DurumTusu &t = kDurumTuslari[i];
        durumTuslari[size_t(i)] = durumTusu(panel, t.ad, QString::fromUtf8(t.ipucu), t.resim);
        satir->addWidget(durumTuslari[size_t(i)]);
        const int durum = i + 1;
        connect(durumTuslari[size_t(i)], &QPushButton::clicked, this, [this, durum] {
            HataGostererek([this, durum] { DurumCarileriListele(durum); });
            // Only the basket button puts focus back into the search box; the other state buttons
            // leave it on the clicked button.
            if (durum == Sepette)
                aramaKutusunaDon();
        });
    }
    satir->addStretch(1);
    v->addLayout(satir);

    auto *arama = new QHBoxLayout;
    auto *resim = new QLabel(panel);
    resim->setPixmap(widgets::iconPixmap(widgets::Icon::Search, 24));
    resim->setAccessibleName(QStringLiteral("Ara"));
    arama->addWidget(resim);
    NEdit1 = new QLineEdit(panel);
    NEdit1->setObjectName(QStringLiteral("NEdit1"));
    NEdit1->setFixedWidth(620);
    NEdit1->setFont(widgets::programFontPx(20));
    NEdit1->setStyleSheet(QStringLiteral("QLineEdit { background-color: #F6F9FB; }"));
    NEdit1->setAccessibleName(QStringLiteral("Cari ara"));
    // The filter lets eventFilter see Enter before QLineEdit handles it.
    NEdit1->installEventFilter(this);
    // Typed text goes in as upper case (the Turkish way: i → İ).
    connect(NEdit1, &QLineEdit::textEdited, this, [this](const QString &yazi) {
        const QString buyuk = QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(yazi);
        // setText runs only when upper-casing changed something, and the cursor is restored
        // afterwards. setText does not emit textEdited, so this handler does not call itself
        // again.
        if (buyuk != yazi) {
            const int imlec = NEdit1->cursorPosition();
            NEdit1->setText(buyuk);
            NEdit1->setCursorPosition(imlec);
        }
    });
    arama->addWidget(NEdit1);
    arama->addStretch(1);
    v->addLayout(arama);
}

// Builds the hidden Cari Bilgileri group: a caption column and a value column. Each value label is
// stored through the pointer given in satirlar.
void Tseccari::buildDetail(QWidget *panel)
{
    auto *l = new QVBoxLayout(panel);
    l->setContentsMargins(4, 0, 0, 0);
    cariBilgileri = new QGroupBox(QStringLiteral("Cari Bilgileri"), panel);
    cariBilgileri->setObjectName(QStringLiteral("GroupBox1"));
    cariBilgileri->setVisible(false);
    auto *g = new QGridLayout(cariBilgileri);
    g->setVerticalSpacing(4);
    // Value labels are plain text, wrapping and selectable, so customer text is shown literally
    // and can be copied. Their accessible name is the caption without its colon.
    const auto deger = [this](const char *ad, const QString &baslik) {
        auto *d = new QLabel(cariBilgileri);
        d->setObjectName(QLatin1String(ad));
        d->setTextFormat(Qt::PlainText);
        d->setWordWrap(true);
        d->setFont(widgets::programFontPx(13, true));
        d->setAccessibleName(baslik);
        d->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        return d;
    };
    // Caption, then its value labels (an address, a phone, a fax span two).
    const struct {
        const char *baslik;
        std::initializer_list<std::pair<const char *, QLabel **>> degerler;
    } satirlar[] = {
        {"CariKod:", {{"carikod", &carikod}}},
        {"Cari Adı:", {{"cariadi", &cariadi}}},
        {"Yetkili:", {{"yetkili", &yetkili}}},
        {"Özel Kod:", {{"ozelkod", &ozelkod}}},
        {"Ana Grup:", {{"anagrup", &anagrup}}},
        {"Alt Grup:", {{"altgrup", &altgrup}}},
        {"Adres:", {{"adres1", &adres1}, {"adres2", &adres2}, {"ilce", &ilce}}},
        {"Vergi D.:", {{"vergi", &vergi}}},
        {"Telefon:", {{"telefon1", &telefon1}, {"telefon2", &telefon2}}},
        {"Fax:", {{"fax1", &fax1}, {"fax2", &fax2}}},
        {"Gsm:", {{"gsm", &gsm}}},
        {"E-mail:", {{"email", &email}}},
        {"İndirim %:", {{"indirim", &indirim}}},
        {"Vade (Gün):", {{"vade", &vade}}},
        {"Bakiye:", {{"bakiye", &bakiye}}},
    };
    int r = 0;
    for (const auto &s : satirlar) {
        const QString baslik = QString::fromUtf8(s.baslik);
        auto *b = new QLabel(baslik, cariBilgileri);
        b->setTextFormat(Qt::PlainText);
        const int satirSayisi = int(s.degerler.size());
        // A caption spans as many grid rows as it has values. For example, Adres: spans three rows
        // beside adres1, adres2 and ilce.
        g->addWidget(b, r, 0, satirSayisi, 1, Qt::AlignTop);
        for (const auto &[ad, etiket] : s.degerler) {
            *etiket = deger(ad, baslik.chopped(1));
            // r advances once per value, so the 15 captions fill 19 rows.
            g->addWidget(*etiket, r++, 1);
            if (satirSayisi > 1)
                cokSatirli.push_back(*etiket);
        }
    }
    bakiye->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bakiye->setFixedWidth(200);
    g->setColumnStretch(1, 1);
    l->addWidget(cariBilgileri);
    l->addStretch(1);
}

// Each time the dialog is shown, it fills the available area of its screen less 50 pixels on every
// side, replacing the size set in the constructor. For example, a 1920 by 1040 area at the origin
// gives 1820 by 940 at (50, 50).
void Tseccari::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Before the window has a screen, the primary screen is used. With neither, the geometry is
    // left unchanged.
    const QScreen *ekran = screen() ? screen() : QGuiApplication::primaryScreen();
    if (ekran) {
        const QRect alan = ekran->availableGeometry();
        setGeometry(alan.left() + 50, alan.top() + 50, alan.width() - 100, alan.height() - 100);
    }
}

// Enter in the search box lists the matching customers and is consumed here, so it never reaches
// the default Seç button.
bool Tseccari::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NEdit1 && event->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            HataGostererek([this] { CarileriListele(); });
            aramaKutusunaDon();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tseccari::aramaKutusunaDon()
{
    NEdit1->selectAll();
    NEdit1->setFocus();
}

// Writes the basket count on the first state button. A count below 1 leaves the caption empty: 0
// shows nothing, 3 shows "3".
void Tseccari::SepetSayisiYaz()
{
    if (!bag || !bilgim)
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(*bilgim);
    int sayi = 0;
    // A failed call returns before the caption is touched, so the old count stays.
    if (!UzakCagri(*bag, Acilis::DogrudanBildir, [&](TServerMethods1Client &p) { sayi = p.SepetSayisi(kopya); }))
        return;
    durumTuslari[0]->setText(sayi < 1 ? QString() : QString::number(sayi));
}

// Writes the six other counts in table order, from Alindi on the second button to SevkEdildi on
// the seventh. A null reply leaves sayilar as it was constructed.
void Tseccari::TusSonuclari()
{
    if (!bag || !bilgim)
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(*bilgim);
    TTusSonuclari sayilar;
    if (!UzakCagri(*bag, Acilis::DogrudanBildir, [&](TServerMethods1Client &p) {
            if (const TTusSonuclari *gelen = p.TusSonuclariVer(kopya))
                sayilar.Kopyala(*gelen);
        }))
        return;
    const int degerler[] = {sayilar.Alindi, sayilar.Onaylandi, sayilar.Goruldu, sayilar.ParcaliHazirlandi,
                            sayilar.Hazirlandi, sayilar.SevkEdildi};
    for (int i = 0; i < 6; ++i)
        durumTuslari[size_t(i + 1)]->setText(QString::number(degerler[i]));
    // The descriptions cover all seven buttons, so the basket's description is current only if
    // SepetSayisiYaz has already run, as it does in CariSecimiGoster.
    for (QPushButton *t : durumTuslari)
        t->setAccessibleDescription(t->text());
}

// Shared by the search and the state lists. cagri picks the remote method. The rest of the method
// refills CARILER, calls bestFit, focuses row 0 when there are rows, and redraws the details.
void Tseccari::listele(const std::function<TDBXReader *(TServerMethods1Client &, TSonucBilgisi &)> &cagri)
{
    if (!bag || !bilgim)
        return;
    TSonucBilgisi kopya;
    kopya.Kopyala(*bilgim);
    if (!UzakCagri(*bag, Acilis::DogrudanBildir,
                   [&](TServerMethods1Client &p) { SatirlariDoldur(cagri(p, kopya), CARILER); }))
        return;
    cxGrid1->bestFit();
    if (CARILER.RecordCount() > 0)
        cxGrid1->setFocusedRow(0);
    DetayYaz();
}

// Replaces each dotless ı with i and trims both ends. For example, " kırmızı " becomes "kirmizi".
QString Tseccari::AramaMetniDuzelt(QString metin)
{
    return metin.replace(QStringLiteral("ı"), QStringLiteral("i")).trimmed();
}

void Tseccari::CarileriListele()
{
    const QString metin = AramaMetniDuzelt(NEdit1->text());
    listele([metin](TServerMethods1Client &p, TSonucBilgisi &k) { return p.CariAra(k, metin); });
}

void Tseccari::DurumCarileriListele(int durum)
{
    listele([durum](TServerMethods1Client &p, TSonucBilgisi &k) { return p.CariSepetVer(k, durum); });
}

// Hides the panel when no row is focused. Otherwise it copies the focused row's fields, joining
// district and city, and tax office and tax number, with a slash.
void Tseccari::DetayYaz()
{
    if (cxGrid1->focusedRow() < 0) {
        cariBilgileri->setVisible(false);
        return;
    }
    const auto yazi = [this](const char *alan) { return cxGrid1->focusedValue(QLatin1String(alan)).toString(); };
    carikod->setText(yazi("CARIKOD"));
    cariadi->setText(yazi("CARIADI"));
    yetkili->setText(yazi("YETKILI"));
    ozelkod->setText(yazi("OZELKOD"));
    anagrup->setText(yazi("ANAGRUP"));
    altgrup->setText(yazi("ALTGRUP"));
    adres1->setText(yazi("ADRES1"));
    adres2->setText(yazi("ADRES2"));
    ilce->setText(yazi("ILCE") + QLatin1Char('/') + yazi("IL"));
    vergi->setText(yazi("VERGIDAIRESI") + QLatin1Char('/') + yazi("VERGINO"));
    telefon1->setText(yazi("TEL1"));
    telefon2->setText(yazi("TEL2"));
    fax1->setText(yazi("FAX1"));
    fax2->setText(yazi("FAX2"));
    gsm->setText(yazi("GSM"));
    email->setText(yazi("EMAIL"));
    const double tl = cxGrid1->focusedValue(QStringLiteral("TLBAKIYE")).toDouble();
    // The balance is formatted with two decimals and grouped thousands, followed by a space and
    // DURUM.
    bakiye->setText(data::FormatFloat(QStringLiteral("#,###,##0.00"), tl) + QLatin1Char(' ') + yazi("DURUM"));
    vade->setText(yazi("VADE"));
    indirim->setText(yazi("INDIRIM"));
    // An empty line of an address, phone or fax takes no room.
    for (QLabel *etiket : cokSatirli)
        etiket->setVisible(!etiket->text().isEmpty());
    cariBilgileri->setVisible(true);
}

// Returns 0 when no row is focused; callers treat any value not above zero as no customer.
int Tseccari::odaktakiCari() const
{
    if (cxGrid1->focusedRow() < 0)
        return 0;
    return cxGrid1->focusedValue(QStringLiteral("CARINO")).toInt();
}

// bilgim is changed only for a positive number. The dialog is then accepted, which makes
// CariSecimiGoster return true.
void Tseccari::CariSec()
{
    const int carino = odaktakiCari();
    if (carino <= 0 || !bilgim)
        return;
    bilgim->CARINO = carino;
    bilgim->carikod = cxGrid1->focusedValue(QStringLiteral("CARIKOD")).toString();
    bilgim->CariAdi = cxGrid1->focusedValue(QStringLiteral("CARIADI")).toString();
    accept();
}

// The file name adds the two numbers. For example, report 6 for customer 120 is saved as
// rapor126.pdf in the documents folder.
QString Tseccari::RaporDosyasi(int raporno, int carino)
{
    return QDir(BelgelerKlasoru()).filePath(QStringLiteral("rapor%1.pdf").arg(raporno + carino));
}

// Sends the session's Sirano as idno and both dates as day counts. SunucuPdfiniAc gets the target
// file and the message for the failure case.
void Tseccari::RaporGoster(int raporno, int carino, QDate tarih1, QDate tarih2, const QString &saticiadi)
{
    if (!bag || !bilgim)
        return;
    const int idno = bilgim->Sirano;
    const double t1 = tarihDegeri(tarih1);
    const double t2 = tarihDegeri(tarih2);
    SunucuPdfiniAc(
        *bag, RaporDosyasi(raporno, carino),
        [=](TServerMethods1Client &p, qint64 &boy) {
            return p.RaporGetir(raporno, raporno, idno, carino, saticiadi, t1, t2, boy);
        },
        QStringLiteral("Rapor alınamadı, PDF dosyası kaydedilmedi !"));
}

// IkiTarih(false) asks for a single date, which is sent as both the start and the end of report 6
// for the focused customer.
void Tseccari::C1Click()
{
    const int carino = odaktakiCari();
    if (carino <= 0)
        return;
    Ttarihsec tarih(this);
    tarih.IkiTarih(false);
    if (services::current().execModal(tarih) != QDialog::Accepted)
        return;
    RaporGoster(6, carino, tarih.tarih1(), tarih.tarih1(), cxGrid1->focusedValue(QStringLiteral("SATICISI")).toString());
}

void Tseccari::CariAlSatTablosuSatcl1Click()
{
    if (odaktakiCari() <= 0 || !bilgim)
        return;
    Ttarihsec tarih(this);
    tarih.IkiTarih(true);
    if (services::current().execModal(tarih) != QDialog::Accepted)
        return;
    // The account chosen before, not the focused row.
    RaporGoster(7, bilgim->CARINO, tarih.tarih1(), tarih.tarih2(),
                cxGrid1->focusedValue(QStringLiteral("SATICISI")).toString());
}

// Report 6 over all accounts (carino 0). A session with MusteriTipi 1 sends its own ADI as the
// seller; any other session sends ".". No focused row is needed.
void Tseccari::CariTopluAlacakVadeleri1Click()
{
    if (!bilgim)
        return;
    Ttarihsec tarih(this);
    tarih.IkiTarih(false);
    if (services::current().execModal(tarih) != QDialog::Accepted)
        return;
    const QString satici = bilgim->MusteriTipi == 1 ? bilgim->ADI : QStringLiteral(".");
    RaporGoster(6, 0, tarih.tarih1(), tarih.tarih1(), satici);
}

// Opens the balance window over the same connection, with a copy of the session record whose
// CARINO is set to the focused customer. Nothing opens when BakiyeAlalim returns false.
void Tseccari::B1Click()
{
    if (cxGrid1->focusedRow() < 0 || !bag || !bilgim)
        return;
    Tbakiyesiparisler form(this);
    form.bagim = bag;
    form.bilgi.Kopyala(*bilgim);
    form.bilgi.CARINO = cxGrid1->focusedValue(QStringLiteral("CARINO")).toInt();
    // A representative looking at a customer sees stock on hand and the order counts.
    form.RolDuzeniUygula(bilgim->MusteriTipi, Tbakiyesiparisler::Yer::Sekme);
    if (!form.BakiyeAlalim())
        return;
    form.setWindowState(Qt::WindowMaximized);
    services::current().execModal(form);
}
