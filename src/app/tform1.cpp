/*
 * Builds the program's main window: a header with the user details, a search bar with busy
 * indicators, banners, the page tabs, a legend and a scrolling news line. The constructor builds
 * these widgets in a fixed order and then hands them, together with the shared connection bagc and
 * session record sbilgi, to the tab pages through context structs. FormCreate must run after
 * construction. It fills sbilgi, points bagc at the configured server, runs the login dialog and
 * applies the user's role. It then starts the opening steps in the background with Async and runs
 * the follow-up steps after they finish. Closing always asks first and exits the process only on
 * Yes.
 */
#include "tform1.h"

#include "catalogue/katalogbaglam.h"
#include "content/icerikkomutu.h"
#include "content/tacilisicerigi.h"
#include "content/tacilisreklam.h"
#include "content/tduyurularsayfasi.h"
#include "content/tkullanicikayit.h"
#include "content/tmailform.h"
#include "content/tsanalpossayfasi.h"
#include "catalogue/tkampanyalisayfasi.h"
#include "catalogue/tstoklistesisayfasi.h"
#include "catalogue/tyenistoklarsayfasi.h"
#include "history/gecmisbaglam.h"
#include "history/tbakiyelersekmesi.h"
#include "history/tcariekstresayfasi.h"
#include "history/toncekisiparislersayfasi.h"
#include "sales/satis.h"
#include "ordering/tsepetsayfasi.h"
#include "platform/grid/datagrid.h"
#include "platform/services/mesaj.h"
#include "platform/services/services.h"
#include "platform/widgets/animatedpicture.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/legend.h"
#include "platform/widgets/marquee.h"
#include "platform/widgets/menus.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "session/async.h"
#include "session/kimlik.h"
#include "session/kurulum.h"
#include "session/ortak.h"
#include "session/tgirisform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The window caption; kUygulamaAdi is the shorter application name.
const QString kBaslik = QStringLiteral("Kolvex Otomotiv B2B Programı");
const QString kUygulamaAdi = QStringLiteral("Kolvex Otomotiv B2B");

// Right-aligned so each caption sits against its value in the grid.
QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The object name lets each value label be found by name; selectable so the user can copy the
// text.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText); // names from the server are never markup
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// The build order is also the top-to-bottom order of the central layout, because each build step
// appends to it.
TForm1::TForm1(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kBaslik);
    setFont(widgets::programFontPx(13, true));
    resize(1350, 652);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("merkez"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    // The menus come first because buildHeader attaches Genelmenu to Button3.
    buildMenus();
    buildHeader(central);
    buildSearchPanel(central);
    RxGIFAnimator2 = new widgets::AnimatedPicture(central);
    RxGIFAnimator2->setObjectName(QStringLiteral("RxGIFAnimator2"));
    RxGIFAnimator2->setAutoHeight(true); // 0 high until a banner arrives
    RxGIFAnimator2->setAccessibleName(QStringLiteral("Üst Banner"));
    layout->addWidget(RxGIFAnimator2);
    // Must follow the search panel, since the pages sit below it and take the remaining height.
    buildPages(central);
    buildLegend(central);
    buildBottom(central);
    // Runs last: the pages receive the search box, buttons, indicators, tabs and banner widgets
    // created above.
    buildPageContents();

    services::setMainWindow(this);
    // Focus starts in the search box so typing begins a stock search.
    araedit->setFocus();

    // The default login runs the Tgirisform dialog bound to this form's connection, session record
    // and login steps. Only Accepted counts as a login.
    girisDialogu = [](TForm1 &f) {
        Tgirisform dialog(nullptr);
        dialog.bagim = &f.bagc;
        dialog.Bilgim = &f.sbilgi;
        dialog.yardimci = &f.girisAdimlari;
        return services::current().execModal(dialog) == QDialog::Accepted;
    };
}

// Clears the global main window only if it still points at this window.
TForm1::~TForm1()
{
    if (services::mainWindow() == this)
        services::setMainWindow(nullptr);
}

// Relies on parent having a QVBoxLayout; the static_cast at the end assumes it.
void TForm1::buildHeader(QWidget *parent)
{
    auto *Panel1 = new QFrame(parent);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // 100 for the 100-high logo and banner, plus 6 for the 3-pixel top and bottom margins.
    Panel1->setFixedHeight(100 + 6);
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(6);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(230, 100);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setPixmap(widgets::logo(QSize(230, 100)));
    Image1->setAccessibleName(kUygulamaAdi);
    row->addWidget(Image1);

    auto *GridPanel1 = new QWidget(Panel1);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    GridPanel1->setFixedWidth(442);
    auto *grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    kullanicilbl = valueLabel("kullanicilbl", GridPanel1);
    cariadilbl = valueLabel("cariadilbl", GridPanel1);
    saticilbl = valueLabel("saticilbl", GridPanel1);
    // Each row pairs a caption with its value label. The trimmed caption is stored as "baslik" so
    // AnaBilgiYaz can rebuild the accessible names later.
    const QList<std::pair<QString, QLabel *>> rows = {
        {QStringLiteral("Kullanıcı: "), kullanicilbl},
        {QStringLiteral("Firma: "), cariadilbl},
        {QStringLiteral("Temsilci: "), saticilbl},
    };
    const QFont bold = widgets::programFontPx(13, true);
    for (int r = 0; r < rows.size(); ++r) {
        QLabel *caption = captionLabel(rows[r].first, GridPanel1);
        caption->setFont(bold);
        rows[r].second->setFont(bold);
        caption->setBuddy(rows[r].second);
        rows[r].second->setProperty("baslik", rows[r].first.trimmed());
        rows[r].second->setAccessibleName(rows[r].first.trimmed());
        grid->addWidget(caption, r, 0);
        grid->addWidget(rows[r].second, r, 1);
        grid->setRowStretch(r, 1);
    }
    // 18.27 % and 81.73 % of the panel.
    grid->setColumnMinimumWidth(0, 81);
    // Stretch factors 1827 and 8173 split the width between the columns in that ratio, and the
    // first column never narrows below 81.
    grid->setColumnStretch(0, 1827);
    grid->setColumnStretch(1, 8173);
    row->addWidget(GridPanel1);
    row->addStretch(1);

    RxGIFAnimator1 = new widgets::AnimatedPicture(Panel1);
    RxGIFAnimator1->setObjectName(QStringLiteral("RxGIFAnimator1"));
    RxGIFAnimator1->setFixedSize(409, 100);
    RxGIFAnimator1->setFit(widgets::AnimatedPicture::Fit::Stretch);
    RxGIFAnimator1->setCentered(true);
    RxGIFAnimator1->setFrames(widgets::defaultBannerFrames(), widgets::defaultBannerInterval); // until the server's banner arrives
    RxGIFAnimator1->setAccessibleName(QStringLiteral("Banner"));
    row->addWidget(RxGIFAnimator1);

    Button3 = new QToolButton(Panel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setFixedSize(84, 94);
    Button3->setIcon(widgets::generalMenuImages().icon(0));
    Button3->setIconSize(QSize(48, 48));
    // Clicking the button runs its default action, while the side arrow opens the menu.
    Button3->setPopupMode(QToolButton::MenuButtonPopup);
    Button3->setMenu(Genelmenu);
    Button3->setAccessibleName(QStringLiteral("Genel Menü"));
    Button3->setToolTip(QStringLiteral("Genel Menü"));
    row->addWidget(Button3);

    static_cast<QVBoxLayout *>(parent->layout())->addWidget(Panel1);
}

void TForm1::buildSearchPanel(QWidget *parent)
{
    auto *Panel2 = new QFrame(parent);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel2->setFixedHeight(35);
    auto *row = new QHBoxLayout(Panel2);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(4);

    auto *Image2 = new QLabel(Panel2);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(widgets::iconPixmap(widgets::Icon::Search, 24));
    row->addWidget(Image2);

    araedit = new QLineEdit(Panel2);
    araedit->setObjectName(QStringLiteral("araedit"));
    araedit->setFixedWidth(340);
    araedit->setFont(widgets::programFontPx(20, false));
    araedit->setAccessibleName(QStringLiteral("Stok Ara"));
    Image2->setBuddy(araedit);
    row->addWidget(araedit);

    SpeedButton2 = new QToolButton(Panel2);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setIcon(widgets::icon(widgets::Icon::Search));
    SpeedButton2->setToolTip(QStringLiteral("Ara"));
    SpeedButton2->setAccessibleName(QStringLiteral("Ara"));
    row->addWidget(SpeedButton2);

    SpeedButton1 = new QToolButton(Panel2);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(widgets::icon(widgets::Icon::Clear));
    SpeedButton1->setToolTip(QStringLiteral("Temizle"));
    SpeedButton1->setAccessibleName(QStringLiteral("Temizle"));
    row->addWidget(SpeedButton1);

    barkodModu = new QToolButton(Panel2);
    barkodModu->setObjectName(QStringLiteral("barkodModu"));
    barkodModu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    row->addWidget(barkodModu);

    // Hidden until RolDuzeniUygula shows it for representatives; a failure in the chooser is shown
    // through HataGostererek.
    musteritus = new QPushButton(QStringLiteral("Başka Cari Seç"), Panel2);
    musteritus->setObjectName(QStringLiteral("musteritus"));
    musteritus->setFixedWidth(149);
    musteritus->setVisible(false);
    connect(musteritus, &QPushButton::clicked, this, [this] { HataGostererek([this] { CariSecimiAc(); }); });
    row->addWidget(musteritus);

    // Pointers and names are matched by index, so both arrays must list the six indicators in the
    // same order.
    widgets::BusyIndicator **indicators[] = {&gifstokara, &gifyeniler, &gifkampanyali,
                                             &gifduyuru, &gifoncekiler, &gifekstre};
    const char *names[] = {"gifstokara", "gifyeniler", "gifkampanyali", "gifduyuru", "gifoncekiler", "gifekstre"};
    for (int i = 0; i < 6; ++i) {
        auto *b = new widgets::BusyIndicator(Panel2);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setFixedSize(28, 27);
        // Each indicator hides itself when stopped and also starts hidden.
        b->setHidesWhenStopped(true);
        b->setVisible(false);
        row->addWidget(b);
        *indicators[i] = b;
    }
    row->addStretch(1);
    static_cast<QVBoxLayout *>(parent->layout())->addWidget(Panel2);
}

// Records the caption in m_tabNames, which SekmeBasligiYaz and the accessible grid names read
// later.
QWidget *TForm1::addPage(const char *name, const QString &caption, const QIcon &icon)
{
    auto *page = new QWidget(sPageControl1);
    page->setObjectName(QString::fromLatin1(name));
    page->setAccessibleName(caption);
    m_tabNames.insert(page, caption);
    sPageControl1->addTab(page, icon, caption);
    return page;
}

void TForm1::buildPages(QWidget *parent)
{
    sPageControl1 = new QTabWidget(parent);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setIconSize(QSize(32, 32));
    sPageControl1->setDocumentMode(false);
    sPageControl1->tabBar()->setExpanding(false);
    sPageControl1->tabBar()->setFont(widgets::programFontPx(13, true));
    // Tab size 120 × 45; the theme gives the white captions on sapphire tabs.
    sPageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 120px; height: 45px; padding: 4px 4px; }"));

    const widgets::ImageList icons = widgets::tabImages();
    sstoklistesi = addPage("sstoklistesi", QStringLiteral("Stok Listesi"), icons.icon(0));
    ssepet = addPage("ssepet", QStringLiteral("Sepet"), icons.icon(8));
    sonceki = addPage("sonceki", QStringLiteral("Önceki Siparişler"), icons.icon(3));
    sccariekstre = addPage("sccariekstre", QStringLiteral("Cari Ekstre"), icons.icon(1));
    syeniler = addPage("syeniler", QStringLiteral("Yeni Stoklar"), icons.icon(10));
    skampanyali = addPage("skampanyali", QStringLiteral("Kampanyalı Stoklar"), icons.icon(6));
    sTabSheetduyuru = addPage("sTabSheetduyuru", QStringLiteral("Duyurular"), icons.icon(5));
    sTabbakiyeler = addPage("sTabbakiyeler", QStringLiteral("Bakiyeler"), icons.icon(7));
    ss = addPage("ss", QStringLiteral("Sanal Pos"), icons.icon(12));
    sPageControl1->setCurrentWidget(sstoklistesi);
    // Stretch 1 gives the tabs all the height the fixed panels leave.
    static_cast<QVBoxLayout *>(parent->layout())->addWidget(sPageControl1, 1);
}

void TForm1::buildLegend(QWidget *parent)
{
    static_cast<QVBoxLayout *>(parent->layout())->addWidget(widgets::stateLegend(parent));
}

void TForm1::buildBottom(QWidget *parent)
{
    // The lower banner scrolls above the news line; without it the panel is the news line.
    Panel5 = new QFrame(parent);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(40);
    auto *row = new QVBoxLayout(Panel5);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    RealTimeMarquee1 = new widgets::Marquee(Panel5);
    RealTimeMarquee1->setObjectName(QStringLiteral("RealTimeMarquee1"));
    RealTimeMarquee1->setAccessibleName(QStringLiteral("Alt Banner"));
    RealTimeMarquee1->setFixedHeight(0);
    RealTimeMarquee1->setVisible(false);
    row->addWidget(RealTimeMarquee1);
    kayanyazi = new widgets::Marquee(Panel5);
    kayanyazi->setObjectName(QStringLiteral("kayanyazi"));
    kayanyazi->setFont(widgets::arialFontPx(24));
    kayanyazi->setItemSpacing(5);
    kayanyazi->setAutoFillBackground(true);
    QPalette p = kayanyazi->palette();
    p.setColor(QPalette::Window, QColor(0xE2, 0xEA, 0xF1));
    kayanyazi->setPalette(p);
    kayanyazi->setFixedHeight(40);
    // The marquee is started here so items arriving later scroll without another start.
    kayanyazi->start(); // runs also without items
    row->addWidget(kayanyazi);
    static_cast<QVBoxLayout *>(parent->layout())->addWidget(Panel5);
}

// Each action that can fail runs through HataGostererek. The web-site item gets its caption in
// FormCreate, and R1 stays hidden until the role allows it.
void TForm1::buildMenus()
{
    Genelmenu = new QMenu(this);
    Genelmenu->setObjectName(QStringLiteral("Genelmenu"));
    M1 = widgets::menuItem(Genelmenu, "M1", QStringLiteral("Mail Gönder"));
    M1->setIcon(widgets::icon(widgets::Icon::Mail));
    connect(M1, &QAction::triggered, this, [this] { HataGostererek([this] { M1Click(); }); });
    widgets::menuSeparator(Genelmenu, "N8");
    N4 = widgets::menuItem(Genelmenu, "N4", QStringLiteral("Şifre Değiştirme İsteği"));
    N4->setIcon(widgets::icon(widgets::Icon::PasswordRequest));
    connect(N4, &QAction::triggered, this, [this] { HataGostererek([this] { N4Click(); }); });
    widgets::menuSeparator(Genelmenu, "N3");
    webSitesi = widgets::menuItem(Genelmenu, "W1", QString());
    webSitesi->setIcon(widgets::icon(widgets::Icon::WebSite));
    // After the site opens, focus returns to the search box with its text selected.
    connect(webSitesi, &QAction::triggered, this, [this] {
        services::current().openUrl(QUrl(kurulum().webAdresi));
        araedit->selectAll();
        araedit->setFocus();
    });
    widgets::menuSeparator(Genelmenu, "N2");
    G1 = widgets::menuItem(Genelmenu, "G1", QStringLiteral("Çıkış"));
    G1->setIcon(widgets::icon(widgets::Icon::Exit));
    // Exiting goes through close(), so closeEvent's confirmation applies.
    connect(G1, &QAction::triggered, this, &TForm1::G1Click);
    widgets::menuSeparator(Genelmenu, "N10");
    R1 = widgets::menuItem(Genelmenu, "R1", QStringLiteral("Raporlar"));
    R1->setIcon(widgets::icon(widgets::Icon::Reports));
    R1->setVisible(false);
    connect(R1, &QAction::triggered, this, [this] { HataGostererek([this] { satis::RaporlariGoster(this, bagc, sbilgi); }); });
}

namespace {
void fillTab(QWidget *tab, QWidget *content)
{
    auto *l = new QVBoxLayout(tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(content);
}
} // namespace

// A page that is not a tab of sPageControl1 is ignored.
void TForm1::setTabCaption(QWidget *page, const QString &caption)
{
    const int index = sPageControl1->indexOf(page);
    if (index >= 0)
        sPageControl1->setTabText(index, caption);
}

// The cart page is built first because the catalogue context passes it to the stock pages.
void TForm1::buildPageContents()
{
    TSepetBaglami sb{bagc, sbilgi};
    sb.araedit = araedit;
    sb.basligiYaz = [this](int n) { SekmeBasligiYaz(ssepet, n); };
    sepetSayfasi = new TSepetSayfasi(sb, ssepet);
    fillTab(ssepet, sepetSayfasi);

    const TKatalogBaglam katalog{bagc, sbilgi, sepetSayfasi, this};
    TStokListesiBaglam sl{katalog};
    sl.araedit = araedit;
    sl.SpeedButton2 = SpeedButton2;
    sl.SpeedButton1 = SpeedButton1;
    sl.barkodModu = barkodModu;
    sl.gifstokara = gifstokara;
    sl.sekmeBasligi = [this](const QString &t) { setTabCaption(sstoklistesi, t); };
    sl.sekmeyiAc = [this] { sPageControl1->setCurrentWidget(sstoklistesi); };
    stokListesi = new TStokListesiSayfasi(sl, sstoklistesi);
    fillTab(sstoklistesi, stokListesi);

    TStokSekmesiBaglam yb{katalog};
    yb.gosterge = gifyeniler;
    yb.sekmeBasligi = [this](const QString &t) { setTabCaption(syeniler, t); };
    yeniler = new TYeniStoklarSayfasi(yb, syeniler);
    fillTab(syeniler, yeniler);

    TStokSekmesiBaglam kb{katalog};
    kb.gosterge = gifkampanyali;
    kb.sekmeBasligi = [this](const QString &t) { setTabCaption(skampanyali, t); };
    kampanyali = new TKampanyaliSayfasi(kb, skampanyali);
    fillTab(skampanyali, kampanyali);

    // A reorder from the previous orders loads the cart again.
    const TGecmisBaglam gecmisBaglam{bagc, sbilgi, this, [this] { sepetSayfasi->SepetiYukle(); }};
    oncekiler = new TOncekiSiparislerSayfasi(gecmisBaglam, gifoncekiler, sonceki);
    fillTab(sonceki, oncekiler);
    ekstre = new TCariEkstreSayfasi(gecmisBaglam, gifekstre, sccariekstre);
    fillTab(sccariekstre, ekstre);
    bakiyeler = new TBakiyelerSekmesi(gecmisBaglam, sTabbakiyeler);
    fillTab(sTabbakiyeler, bakiyeler);
    connect(stokListesi, &TStokListesiSayfasi::siparisleriGosterIstendi, this, [this](int stokno) {
        // This context has no reload callback, unlike gecmisBaglam.
        HataGostererek([&] { gecmis::SiparisHareketleriGoster(TGecmisBaglam{bagc, sbilgi, this}, stokno); });
    });

    TDuyurularBaglam db{bagc};
    db.gifduyuru = gifduyuru;
    db.komutCalistir = [this](const QString &arama) { AramaKomutuCalistir(arama); };
    duyurular = new TDuyurularSayfasi(db, sTabSheetduyuru);
    fillTab(sTabSheetduyuru, duyurular);

    TSanalPosBaglam pb{bagc, sbilgi};
    pb.stokListesineDon = [this] { sPageControl1->setCurrentWidget(sstoklistesi); };
    sanalPos = new TSanalPosSayfasi(pb, ss);
    fillTab(ss, sanalPos);

    TAcilisIcerigiBaglam ib{bagc, sbilgi};
    ib.sahip = this;
    ib.kayanyazi = kayanyazi;
    ib.RxGIFAnimator1 = RxGIFAnimator1;
    ib.RxGIFAnimator2 = RxGIFAnimator2;
    ib.Panel5 = Panel5;
    ib.RealTimeMarquee1 = RealTimeMarquee1;
    // IcerikSekmesi is used as an index into sayfalar, so the enum order must match this array.
    ib.sekmeBasligi = [this](IcerikSekmesi sekme, const QString &baslik) {
        QWidget *const sayfalar[] = {ssepet, syeniler, skampanyali, sTabSheetduyuru, sTabbakiyeler};
        setTabCaption(sayfalar[int(sekme)], baslik);
    };
    icerik = std::make_shared<TAcilisIcerigi>(ib);

    // A list without a name of its own is read by a screen reader as its tab.
    for (auto it = m_tabNames.cbegin(); it != m_tabNames.cend(); ++it)
        for (grid::DataGrid *g : it.key()->findChildren<grid::DataGrid *>())
            if (g->view()->accessibleName().isEmpty())
                g->view()->setAccessibleName(it.value());

    // Showing the cart, announcement and virtual POS tabs runs their show hooks; only the POS hook
    // is wrapped to show errors.
    connect(sPageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *sayfa = sPageControl1->widget(index);
        if (sayfa == ssepet)
            sepetSayfasi->ssepetShow();
        else if (sayfa == sTabSheetduyuru)
            duyurular->sTabSheetduyuruShow();
        else if (sayfa == ss)
            HataGostererek([this] { sanalPos->ssShow(); });
    });
}

// A negative count restores the plain name. For example, 3 on "Sepet" gives "3=Sepet".
void TForm1::SekmeBasligiYaz(QWidget *page, int count)
{
    const int index = sPageControl1->indexOf(page);
    if (index < 0)
        return;
    const QString name = m_tabNames.value(page);
    sPageControl1->setTabText(index, count < 0 ? name : QString::number(count) + QLatin1Char('=') + name);
}

bool TForm1::FormCreate()
{
    // The application name is set twice, and the second value, kUygulamaAdi, is the one that
    // stays.
    QApplication::setApplicationName(kBaslik);
    setWindowTitle(kBaslik);
    services::setMessageFont(widgets::programFont(15));
    // The taskbar's name. No display name: the system would append it to every window's caption.
    QApplication::setApplicationName(kUygulamaAdi);
    setWindowTitle(kBaslik);

    // The session record is reset and then filled with this computer's name, user, inner address
    // and ID before login.
    sbilgi = TSonucBilgisi();
    sbilgi.BilgiSayarAdi = BilgisayarAdiVer();
    sbilgi.BilgisayarKullanici = KullaniciAdiVer();
    sbilgi.Icip = IcIpVer();
    sbilgi.BILGISAYARID = BilgisayarIDVer();

    bagc.SetParam(QStringLiteral("HostName"), kurulum().sunucuHost);
    bagc.SetParam(QStringLiteral("Port"), QString::number(kurulum().sunucuPort));

    webSitesi->setText(kurulum().webHost());

    // A failed login has already asked the process to exit; false stops the rest of startup.
    if (!GirisYap())
        return false;
    // The content steps go before any existing opening steps, and the opening ad goes first among
    // the follow-ups.
    acilisAdimlari = icerik->Adimlar() + acilisAdimlari;
    acilisSonrasi.prepend([this] { HataGostererek([this] { AcilisReklamGoster(); }); });
    baslangicIsleriniBaslat();
    return true;
}

// Exits the process when there is no login dialog, when the dialog is not accepted, or when the
// server leaves Disip empty or blank.
bool TForm1::GirisYap()
{
    const bool ok = girisDialogu && girisDialogu(*this);
    if (!ok) {
        services::current().exitProcess(0);
        return false;
    }
    if (sbilgi.Disip.trimmed().isEmpty()) {
        services::current().exitProcess(0);
        return false;
    }
    RolDuzeniUygula();
    Q_EMIT girisTamamlandi();
    return true;
}

void TForm1::RolDuzeniUygula()
{
    const int tip = sbilgi.MusteriTipi;
    // Customer types 1 and 2 are representatives: they get the customer chooser and the reports
    // item. Type 4 loses the campaign tab, and each page applies its own role layout.
    const bool temsilci = tip == 1 || tip == 2;
    musteritus->setVisible(temsilci);
    R1->setVisible(temsilci);
    sPageControl1->setTabVisible(sPageControl1->indexOf(skampanyali), tip != 4);
    stokListesi->RolDuzeniUygula(tip);
    yeniler->RolDuzeniUygula(tip);
    kampanyali->RolDuzeniUygula(tip);
    sepetSayfasi->RolDuzeniUygula(tip);
}

void TForm1::AnaBilgiYaz()
{
    kullanicilbl->setText(sbilgi.ADI);
    cariadilbl->setText(sbilgi.CariAdi);
    // The representative line joins the name, phone and mail with fixed Turkish captions.
    saticilbl->setText(sbilgi.SaticiAdi + QStringLiteral(" Telefonu: ") + sbilgi.SaticiTelefon
                       + QStringLiteral(" email: ") + sbilgi.SaticiMail);
    // A screen reader reads each label as its caption and its value.
    for (QLabel *l : {kullanicilbl, cariadilbl, saticilbl})
        l->setAccessibleName(l->property("baslik").toString() + QLatin1Char(' ') + l->text());
}

void TForm1::CariSecimiAc()
{
    // After a customer is chosen, the header is refreshed, the cart is reloaded, the stock list is
    // emptied and the search box gets focus.
    satis::CariSecimiGoster(this, bagc, sbilgi);
    AnaBilgiYaz();
    sepetSayfasi->SepetiYukle();
    stokListesi->ListeyiBosalt();
    sPageControl1->setCurrentWidget(sstoklistesi);
    araedit->selectAll();
    araedit->setFocus();
}

void TForm1::AramaKomutuCalistir(const QString &arama)
{
    switch (KomutTuru(arama)) {
    case IcerikKomutu::Yok:
        break;
    case IcerikKomutu::Kampanya:
        sPageControl1->setCurrentWidget(skampanyali);
        break;
    case IcerikKomutu::Yeni:
        sPageControl1->setCurrentWidget(syeniler);
        break;
    // A search command types the text and clicks the search button, so the stock list's own search
    // runs.
    case IcerikKomutu::Arama:
        araedit->setText(arama);
        SpeedButton2->click();
        break;
    }
}

void TForm1::AcilisReklamGoster()
{
    // The dialog is freed before the command runs.
    const QString arama = AcilisReklamlariniGoster(this, bagc, sbilgi, icerik->acilisAdet());
    AramaKomutuCalistir(arama);
}

// Called from the background opening steps; the guarded pointer becomes null if the window is
// destroyed.
void TForm1::AnaBilgiAl(const std::shared_ptr<QPointer<TForm1>> &pencere)
{
    // The pointer is read on the main thread only: the window may have closed meanwhile.
    Synchronize([pencere] {
        if (TForm1 *f = *pencere)
            f->AnaBilgiYaz();
    });
}

void TForm1::baslangicIsleriniBaslat()
{
    // The step lists are copied, so changes made to them after this call do not affect the running
    // steps.
    const QList<std::function<void()>> steps = acilisAdimlari;
    const QList<std::function<void()>> after = acilisSonrasi;
    auto pencere = std::make_shared<QPointer<TForm1>>(this);
    // AnaBilgiAl is queued first, then each opening step runs in order inside Async.
    Async([pencere, steps] {
        AnaBilgiAl(pencere);
        for (const auto &step : steps)
            step();
    })->Await([pencere, after] {
        // The follow-up steps run only if the window still exists.
        if (!*pencere)
            return;
        for (const auto &step : after)
            step();
    });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The close is always ignored; the process exits only when the user confirms.
    event->ignore();
    const int answer = MesajGoster(QStringLiteral("Programdan Çıkmak İstiyor musunuz ?"),
                                   services::mtConfirmation, {services::mbYes, services::mbNo}, services::mbYes);
    if (answer == services::mrYes)
        services::current().exitProcess(0);
}

void TForm1::M1Click()
{
    Tmailform mailform(this);
    mailform.Ac(this, bagc, sbilgi);
    services::current().execModal(mailform);
}

void TForm1::N4Click()
{
    Tkullanicikayit kayit(this);
    kayit.Ac(this, bagc, sbilgi); // an error here shows instead of the dialog
    services::current().execModal(kayit);
}

void TForm1::G1Click()
{
    close();
}
