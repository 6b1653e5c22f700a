/*
 * Checks the built-in artwork in widgets: every Icon drawn at several sizes, the image lists, the
 * mapping from state codes to list indices, and the large pictures drawn at any requested size.
 * Pictures are judged by coverage, the share of non-transparent pixels. This catches empty and
 * fully filled images without pinning their exact look. Q_DECLARE_METATYPE lets Icon and ImageList
 * be used as columns in data-driven tests.
 */
#include "platform/widgets/pictures.h"

#include <QtTest>

using widgets::Icon;
using widgets::ImageList;

Q_DECLARE_METATYPE(Icon)
Q_DECLARE_METATYPE(ImageList)

namespace {

// The icons the tests iterate over; an Icon not listed here is not checked.
constexpr Icon allIcons[] = {
    Icon::Search,        Icon::Clear,           Icon::GeneralMenu,    Icon::Mail,
    Icon::PasswordRequest, Icon::WebSite,       Icon::Exit,           Icon::Reports,
    Icon::StockList,     Icon::Cart,            Icon::PreviousOrders, Icon::Statement,
    Icon::NewStock,      Icon::Campaign,        Icon::Announcements,  Icon::Balances,
    Icon::VirtualPos,    Icon::Customers,       Icon::StateInStock,   Icon::StateSpecialOrder,
    Icon::StateOnTheWay, Icon::StateNotAvailable, Icon::StateSupplying, Icon::StateCallUs,
    Icon::HasPicture,    Icon::FlagOff,         Icon::FlagOn,         Icon::SelectAll,
    Icon::UnselectAll,   Icon::Previous,        Icon::Next,           Icon::Close,
};

// Share of pixels that are not transparent.
qreal coverage(const QPixmap &pm)
{
    // Converting to ARGB32 makes qAlpha meaningful for any source format; a format without alpha
    // reads as fully opaque.
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    qint64 painted = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            painted += qAlpha(img.pixel(x, y)) > 0;
    // Guards the empty image: a null pixmap gives 0 instead of dividing by zero.
    return img.isNull() ? 0.0 : qreal(painted) / (qreal(img.width()) * img.height());
}

} // namespace

class TestPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyIconIsDrawn_data();
    void everyIconIsDrawn();
    void iconsAreDistinct();
    void stateCodes_data();
    void stateCodes();
    void imageLists_data();
    void imageLists();
    void largePictures_data();
    void largePictures();
};

void TestPictures::everyIconIsDrawn_data()
{
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<int>("size");
    // 32 icons × 3 sizes give 96 rows.
    for (Icon i : allIcons) {
        for (int size : {16, 32, 48})
            QTest::addRow("icon %d at %d", int(i), size) << i << size;
    }
}

void TestPictures::everyIconIsDrawn()
{
    QFETCH(Icon, icon);
    QFETCH(int, size);
    const QPixmap pm = widgets::iconPixmap(icon, size);
    // deviceIndependentSize divides by the device pixel ratio, so the check holds on high-DPI
    // screens where the pixmap has more pixels.
    QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(size, size));
    const qreal c = coverage(pm);
    // Coverage above 8 % and below 100 % means the icon is drawn but is not a solid square.
    QVERIFY2(c > 0.08 && c < 1.0, qPrintable(QString::number(c)));
    QVERIFY(!widgets::icon(icon).pixmap(size, size).isNull());
}

void TestPictures::iconsAreDistinct()
{
    QList<QImage> seen;
    for (Icon i : allIcons) {
        const QImage img = widgets::iconPixmap(i, 32).toImage();
        for (int k = 0; k < seen.size(); ++k)
            QVERIFY2(seen.at(k) != img, qPrintable(QStringLiteral("icons %1 and %2 look the same").arg(k).arg(int(i))));
        seen.append(img);
    }
    // A zero or negative size gives a null pixmap rather than an error.
    QVERIFY(widgets::iconPixmap(Icon::Search, 0).isNull());
    QVERIFY(widgets::iconPixmap(Icon::Search, -4).isNull());
}

void TestPictures::stateCodes_data()
{
    QTest::addColumn<int>("durum");
    QTest::addColumn<int>("index");
    // Each known code maps to a slot in a 10-slot list. Codes outside 0..5 map to −1.
    QTest::newRow("0 Yok") << 0 << 4;
    QTest::newRow("1 Var") << 1 << 0;
    QTest::newRow("2 Telefon Açınız") << 2 << 8;
    QTest::newRow("3 Yolda") << 3 << 2;
    QTest::newRow("4 Özel Sipariş") << 4 << 1;
    QTest::newRow("5 Tedarik Sürecinde") << 5 << 5;
    QTest::newRow("6 unknown") << 6 << -1;
    QTest::newRow("-1 unknown") << -1 << -1;
    QTest::newRow("large unknown") << 1000 << -1;
}

void TestPictures::stateCodes()
{
    QFETCH(int, durum);
    QFETCH(int, index);
    QCOMPARE(widgets::stateImageIndex(durum), index);
    const ImageList states = widgets::stateImages();
    // The state list always has 10 entries, whatever code is being checked.
    QCOMPARE(states.count(), 10);
    if (index < 0) {
        QVERIFY(widgets::statePicture(durum).isNull());
        return;
    }
    // statePicture(code) must be exactly the list entry at the mapped index.
    QCOMPARE(states.pixmap(index).toImage(), widgets::statePicture(durum).toImage());
    QVERIFY(coverage(states.pixmap(index)) > 0.3);
    // Slots 3, 6, 7 and 9 have no code mapped to them and must be fully transparent, with coverage
    // exactly 0.
    for (int unused : {3, 6, 7, 9})
        QCOMPARE(coverage(states.pixmap(unused)), 0.0);
}

void TestPictures::imageLists_data()
{
    QTest::addColumn<ImageList>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("side");
    // Each image list with its expected entry count and square side in pixels.
    QTest::newRow("tabs") << widgets::tabImages() << 13 << 32;
    QTest::newRow("general menu") << widgets::generalMenuImages() << 1 << 48;
    QTest::newRow("flags") << widgets::flagImages() << 2 << 20;
    QTest::newRow("picture mark") << widgets::pictureMarkImages() << 1 << 20;
    QTest::newRow("selection") << widgets::selectionImages() << 2 << 24;
    QTest::newRow("advertisements") << widgets::advertImages() << 3 << 32;
}

void TestPictures::imageLists()
{
    QFETCH(ImageList, list);
    QFETCH(int, count);
    QFETCH(int, side);
    QCOMPARE(list.count(), count);
    QCOMPARE(list.imageSize(), QSize(side, side));
    for (int i = 0; i < count; ++i) {
        QCOMPARE(list.pixmap(i).deviceIndependentSize().toSize(), QSize(side, side));
        QVERIFY(coverage(list.pixmap(i)) > 0.08);
    }
    // Index count is one past the end and must give a null pixmap.
    QVERIFY(list.pixmap(count).isNull());
}

void TestPictures::largePictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << QSize(230, 100);
    QTest::newRow("wide") << QSize(800, 60);
    QTest::newRow("tall") << QSize(60, 300);
    // Even at 3 × 2 some pixels must be painted.
    QTest::newRow("tiny") << QSize(3, 2);
}

void TestPictures::largePictures()
{
    QFETCH(QSize, size);
    const QPixmap logo = widgets::logo(size);
    QCOMPARE(logo.deviceIndependentSize().toSize(), size);
    QVERIFY(coverage(logo) > 0.01);
    const QPixmap none = widgets::noPicture(size);
    QCOMPARE(none.deviceIndependentSize().toSize(), size);
    // The no-picture image must cover more than half its area.
    QVERIFY(coverage(none) > 0.5);
    const QList<QPixmap> banner = widgets::defaultBannerFrames(size);
    QVERIFY(banner.size() > 1);
    for (const QPixmap &frame : banner)
        QCOMPARE(frame.deviceIndependentSize().toSize(), size);
    // banner.size() / 4 is 0 when there are fewer than four frames, so this check in effect needs
    // four or more frames.
    QVERIFY(banner.first().toImage() != banner.at(banner.size() / 4).toImage()); // it moves
    QCOMPARE(widgets::loginBackground(size).deviceIndependentSize().toSize(), size);

    // An empty size gives a 1 × 1 logo rather than a null pixmap.
    QCOMPARE(widgets::logo(QSize(0, 0)).deviceIndependentSize().toSize(), QSize(1, 1));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
