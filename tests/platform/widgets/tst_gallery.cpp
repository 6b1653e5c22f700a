// The widgets together under the theme, laid out as the main window uses them. With KOLVEX_GRAB_DIR
// set, the pictures are also written there as PNG files to be looked at.

#include "platform/widgets/animatedpicture.h"
#include "platform/widgets/busyindicator.h"
#include "platform/widgets/marquee.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/theme.h"
#include "support/resimkaydet.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// Turns the grab into an image and passes it to resimKaydet under the given name.
void save(const QPixmap &pm, const QString &name)
{
    resimKaydet(pm.toImage(), name);
}

// Distinct colours in a picture: a blank or one-coloured grab has almost none.
int colourCount(const QImage &img)
{
    // Only every second pixel in each direction is sampled, a quarter of the picture. For example,
    // a 40 × 20 grab gives 200 samples, so the result is a lower bound on the true count.
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            colours.insert(img.pixel(x, y));
    return int(colours.size());
}

bool isSapphire(const QColor &c)
{
    // Blue must lead red by more than 60 and green by more than 30. For example, (30, 80, 200)
    // passes while a light (200, 200, 255) fails.
    return c.blue() > c.red() + 60 && c.blue() > c.green() + 30;
}

} // namespace

class TestGallery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void mainWindowParts();
    void menuAndDialogParts();
    void pictureSheets();
};

void TestGallery::initTestCase()
{
    // The theme is applied to the whole application once, before any test. Every grab and the
    // sapphire check below depend on it succeeding.
    QVERIFY(widgets::applyTheme(*qApp));
}

void TestGallery::mainWindowParts()
{
    QWidget window;
    window.resize(1350, 652);
    window.setFont(widgets::programFontPx(13, true));
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // Zero margins and spacing stack the header, search panel, tabs, legend and news line edge to
    // edge.
    column->setSpacing(0);

    auto *header = new QWidget;
    header->setFixedHeight(100);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(3, 3, 3, 3);
    auto *logo = new widgets::AnimatedPicture;
    // Proportional fit keeps the logo's aspect ratio inside 230 × 94.
    logo->setFixedSize(230, 94);
    logo->setFit(widgets::AnimatedPicture::Fit::Proportional);
    logo->setPicture(widgets::logo());
    headerRow->addWidget(logo);
    auto *info = new QLabel(QStringLiteral("Kullanıcı: DEMO\nFirma: ÖRNEK OTO YEDEK PARÇA\nTemsilci: Ayşe Yılmaz"));
    headerRow->addWidget(info, 1);
    auto *banner = new widgets::AnimatedPicture;
    banner->setFixedSize(409, 94);
    // The banner animates through its default frames, and the wait on currentFrame below relies on
    // that.
    banner->setFrames(widgets::defaultBannerFrames(), widgets::defaultBannerInterval);
    headerRow->addWidget(banner);
    auto *menuButton = new QToolButton;
    menuButton->setFixedSize(84, 94);
    menuButton->setIcon(widgets::generalMenuImages().icon(0));
    menuButton->setIconSize(QSize(48, 48));
    menuButton->setPopupMode(QToolButton::MenuButtonPopup);
    menuButton->setMenu(new QMenu(menuButton));
    headerRow->addWidget(menuButton);
    column->addWidget(header);

    auto *search = new QFrame;
    search->setFrameShape(QFrame::Panel);
    search->setFrameShadow(QFrame::Sunken);
    search->setFixedHeight(35);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(4, 2, 4, 2);
    auto *searchIcon = new QLabel;
    searchIcon->setPixmap(widgets::iconPixmap(widgets::Icon::Search, 24));
    searchRow->addWidget(searchIcon);
    auto *edit = new QLineEdit(QStringLiteral("FREN BALATASI"));
    edit->setFixedWidth(340);
    edit->setFont(widgets::programFontPx(20));
    searchRow->addWidget(edit);
    for (auto i : {widgets::Icon::Search, widgets::Icon::Clear}) {
        auto *b = new QToolButton;
        b->setIcon(widgets::icon(i));
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        searchRow->addWidget(b);
    }
    auto *other = new QPushButton(QStringLiteral("Başka Cari Seç"));
    other->setFixedWidth(149);
    searchRow->addWidget(other);
    // The six indicators are kept in a list so they can all be started after the window is shown.
    QList<widgets::BusyIndicator *> busy;
    for (int i = 0; i < 6; ++i) {
        auto *b = new widgets::BusyIndicator;
        b->setFixedSize(28, 27);
        searchRow->addWidget(b);
        busy << b;
    }
    searchRow->addStretch();
    column->addWidget(search);

    auto *tabs = new QTabWidget;
    tabs->setIconSize(QSize(32, 32));
    tabs->tabBar()->setFont(widgets::programFontPx(13, true));
    // The style sheet is set on the bar alone, so it fixes tab width and height without restyling
    // the rest.
    tabs->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 120px; height: 45px; }"));
    const widgets::ImageList tabImages = widgets::tabImages();
    // Each entry pairs a caption with an index into tabImages. The captions are UTF-8 literals,
    // hence the fromUtf8 call below.
    const struct {
        const char *caption;
        int image;
    } tabList[] = {{"Stok Listesi", widgets::tabimage::stockList},
                   {"3=Sepet", widgets::tabimage::cart},
                   {"Önceki Siparişler", widgets::tabimage::previousOrders},
                   {"Cari Ekstre", widgets::tabimage::statement},
                   {"12=Yeni Stoklar", widgets::tabimage::newStock},
                   {"Kampanyalı Stoklar", widgets::tabimage::campaign},
                   {"2=Duyurular", widgets::tabimage::announcements},
                   {"Bakiyeler", widgets::tabimage::balances},
                   {"Sanal Pos", widgets::tabimage::virtualPos}};
    for (const auto &t : tabList)
        tabs->addTab(new QWidget, tabImages.icon(t.image), QString::fromUtf8(t.caption));
    column->addWidget(tabs, 1);

    auto *legend = new QWidget;
    legend->setFixedHeight(27);
    auto *legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(6, 0, 6, 0);
    legendRow->setSpacing(2);
    QPalette legendPalette = legend->palette();
    legendPalette.setColor(QPalette::WindowText, widgets::colors::legendText);
    legend->setPalette(legendPalette);
    legendRow->addWidget(new QLabel(QStringLiteral("Durum Açıklaması:    ")));
    const struct {
        int durum;
        const char *caption;
    } states[] = {{1, " Stok mevcut  "}, {2, " Telefon Açınız  "}, {3, " Yolda  "},
                  {5, " Tedarik Sürecinde "}, {4, " Özel Sipariş  "}, {0, " Yok  "}};
    const widgets::ImageList stateImages = widgets::stateImages();
    for (const auto &s : states) {
        auto *picture = new QLabel;
        picture->setPixmap(stateImages.pixmap(widgets::stateImageIndex(s.durum)));
        legendRow->addWidget(picture);
        legendRow->addWidget(new QLabel(QString::fromUtf8(s.caption)));
    }
    legendRow->addStretch();
    column->addWidget(legend);

    auto *news = new widgets::Marquee;
    news->setFixedHeight(40);
    news->setFont(widgets::arialFontPx(24));
    QPalette newsPalette = news->palette();
    newsPalette.setColor(QPalette::Window, QColor(0xE2, 0xEA, 0xF1));
    news->setPalette(newsPalette);
    // Rich text with a bold label and a coloured span.
    news->setText(QStringLiteral("<b>Duyuru:</b> Yeni <font color=\"#C0392B\">fren balatası</font> "
                                 "kampanyamız başladı — Şubat ayı sonuna kadar %15 indirim!"));
    column->addWidget(news);

    window.show();
    // The indicators start only after show(), so they run while visible.
    for (auto *b : busy)
        b->start();
    // Waits for several steps so the grab shows a turned indicator rather than the first step.
    QTRY_VERIFY(busy.first()->step() > 2);
    news->restart();
    news->advance(20000); // bring the text into view
    // Waits until the banner is at frame 6 or later, showing it animates before the grab.
    QTRY_VERIFY(banner->currentFrame() > 5);

    const QPixmap shot = window.grab();
    save(shot, QStringLiteral("main-window"));
    save(tabs->tabBar()->grab(), QStringLiteral("tab-bar"));
    save(legend->grab(), QStringLiteral("state-legend"));
    save(news->grab(), QStringLiteral("news-line"));
    save(header->grab(), QStringLiteral("header"));
    save(search->grab(), QStringLiteral("search-panel"));

    // The tab bar is sapphire with light captions; the other parts are not empty.
    const QImage bar = tabs->tabBar()->grab().toImage();
    // The sample point, a third of the way along plus 60 px and 8 px above the bottom edge, is
    // taken to fall on a tab.
    QVERIFY(isSapphire(bar.pixelColor(bar.width() / 3 + 60, bar.height() - 8)));
    // These are minimum counts of sampled colours. The legend's six state pictures and captions
    // easily exceed 20, while a blank part gives only a few.
    QVERIFY(colourCount(legend->grab().toImage()) > 20);
    QVERIFY(colourCount(news->grab().toImage()) > 5);
    QVERIFY(colourCount(header->grab().toImage()) > 50);
}

void TestGallery::menuAndDialogParts()
{
    QMenu menu;
    menu.addAction(widgets::icon(widgets::Icon::Mail), QStringLiteral("Mail Gönder"));
    menu.addSeparator();
    menu.addAction(widgets::icon(widgets::Icon::PasswordRequest), QStringLiteral("Şifre Değiştirme İsteği"));
    menu.addSeparator();
    menu.addAction(widgets::icon(widgets::Icon::WebSite), QStringLiteral("www.kolvex.example"));
    menu.addSeparator();
    menu.addAction(widgets::icon(widgets::Icon::Exit), QStringLiteral("Çıkış"));
    menu.addSeparator();
    QAction *reports = menu.addAction(widgets::icon(widgets::Icon::Reports), QStringLiteral("Raporlar"));
    // Disabled so the grab also shows what a disabled entry looks like.
    reports->setEnabled(false);
    menu.popup(QPoint(10, 10));
    // The first action is made active so the grab shows the highlight. QTRY then waits until the
    // menu is visible before grabbing.
    menu.setActiveAction(menu.actions().first());
    QTRY_VERIFY(menu.isVisible());
    save(menu.grab(), QStringLiteral("general-menu"));
    QVERIFY(colourCount(menu.grab().toImage()) > 20);
    menu.close();

    QWidget dialog;
    dialog.resize(420, 200);
    auto *layout = new QVBoxLayout(&dialog);
    auto *group = new QGroupBox(QStringLiteral("Kargo"));
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(new QLineEdit(QStringLiteral("Not")));
    groupLayout->addWidget(new QCheckBox(QStringLiteral("Beni hatırla")));
    layout->addWidget(group);
    auto *row = new QHBoxLayout;
    auto *send = new QPushButton(QStringLiteral("Gönder"));
    // A default button and a disabled button sit in the same row, so one grab shows both looks.
    send->setDefault(true);
    row->addWidget(send);
    auto *selectAll = new QPushButton(widgets::selectionImages().icon(0), QStringLiteral("Hepsini Seç"));
    row->addWidget(selectAll);
    auto *clear = new QPushButton(widgets::selectionImages().icon(1), QStringLiteral("Seçimleri Kaldır"));
    clear->setEnabled(false);
    row->addWidget(clear);
    layout->addLayout(row);
    auto *placeholder = new widgets::AnimatedPicture;
    placeholder->setFixedSize(160, 90);
    // The placeholder is made at exactly the widget's fixed size.
    placeholder->setPicture(widgets::noPicture(QSize(160, 90)));
    layout->addWidget(placeholder);
    dialog.show();
    save(dialog.grab(), QStringLiteral("dialog-parts"));
    QVERIFY(colourCount(dialog.grab().toImage()) > 20);
}

void TestGallery::pictureSheets()
{
    // Every icon at 16, 24, 32 and 48 on a light and on a sapphire ground.
    const QList<int> sizes{16, 24, 32, 48};
    // Assumes Icon values run from 0 to Close without gaps and that Close is last. An icon added
    // after Close would be left off the sheet.
    constexpr int count = int(widgets::Icon::Close) + 1;
    // 56 px columns hold the largest 48 px icon plus spacing. Each half is 16+24+32+48 plus 40 for
    // four 10 px gaps, 160 px in all, so rows start at y 4, 30, 64 and 106, and the last ends at
    // 154.
    QPixmap sheet(count * 56, 2 * (16 + 24 + 32 + 48 + 40));
    sheet.fill(widgets::colors::panel);
    {
        // The painter lives in its own scope, so painting ends before the sheet is saved.
        QPainter p(&sheet);
        // Upper half in the panel colour, lower half sapphire, so every icon is seen on both
        // grounds.
        p.fillRect(QRect(0, sheet.height() / 2, sheet.width(), sheet.height() / 2), widgets::colors::sapphire);
        for (int half = 0; half < 2; ++half) {
            int y = half * sheet.height() / 2 + 4;
            for (int size : sizes) {
                for (int i = 0; i < count; ++i)
                    p.drawPixmap(i * 56 + 4, y, widgets::iconPixmap(widgets::Icon(i), size));
                y += size + 10;
            }
        }
    }
    save(sheet, QStringLiteral("icons"));

    // 2 × 260 + 420 + 400 = 1340 px wide. That leaves room for the logo at two sizes, a banner
    // frame, the placeholder and the login background at the right edge.
    QPixmap large(2 * 260 + 420 + 400, 560);
    large.fill(widgets::colors::panel);
    {
        QPainter p(&large);
        p.drawPixmap(10, 10, widgets::logo());
        p.drawPixmap(10, 130, widgets::logo(QSize(460, 200)));
        // at(6) requires the default banner to hold at least seven frames.
        p.drawPixmap(500, 10, widgets::defaultBannerFrames().at(6));
        p.drawPixmap(500, 130, widgets::noPicture(QSize(300, 200)));
        p.drawPixmap(large.width() - 378, 5, widgets::loginBackground());
    }
    save(large, QStringLiteral("pictures"));
    // More than 100 sampled colours shows the pictures were actually drawn.
    QVERIFY(colourCount(large.toImage()) > 100);
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
