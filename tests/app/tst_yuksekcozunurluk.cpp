// The program on a screen at a scale of 2: windows keep their sizes in device-independent
// pixels, and pictures are drawn with twice the pixels instead of being blown up.

#include "catalogue/tstokayarinti.h"
#include "platform/widgets/pictures.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>

namespace {

// A photo with detail in every pixel: one-pixel stripes.
QImage stripes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x % 2) ? qRgb(20, 40, 90) : qRgb(240, 240, 240));
    return image;
}

} // namespace

class TestYuksekCozunurluk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    // The window icon has a picture for every size a desktop asks for, sharp at scale 2.
    void programIcon()
    {
        const QIcon icon = widgets::programIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 48}) {
            const QPixmap pm = icon.pixmap(QSize(size, size), 2.0);
            QCOMPARE(pm.size(), QSize(size * 2, size * 2));
            const QImage image = pm.toImage();
            QCOMPARE(qAlpha(image.pixel(size, size)), 255); // the nut's middle is drawn
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);         // the corners stay clear
        }
    }

    void fittedPhoto_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QSize>("shown");  // device-independent
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("twice the box at 2: every pixel kept") << QSize(800, 600) << QSize(400, 300) << 2.0
                                                              << QSize(400, 300) << QSize(800, 600);
        QTest::newRow("four times the box at 2") << QSize(1600, 1200) << QSize(400, 300) << 2.0 << QSize(400, 300)
                                                 << QSize(800, 600);
        QTest::newRow("four times the box at 1") << QSize(1600, 1200) << QSize(400, 300) << 1.0 << QSize(400, 300)
                                                 << QSize(400, 300);
        QTest::newRow("between 1 and 2") << QSize(600, 450) << QSize(400, 300) << 2.0 << QSize(400, 300)
                                         << QSize(600, 450);
        QTest::newRow("tall") << QSize(300, 900) << QSize(400, 300) << 2.0 << QSize(100, 300) << QSize(200, 600);
        QTest::newRow("small: never enlarged") << QSize(100, 50) << QSize(400, 300) << 2.0 << QSize(100, 50)
                                               << QSize(100, 50);
    }
    void fittedPhoto()
    {
        QFETCH(QSize, photo);
        QFETCH(QSize, box);
        QFETCH(qreal, dpr);
        QFETCH(QSize, shown);
        QFETCH(QSize, pixels);
        const QPixmap pm = widgets::fittedPhoto(stripes(photo), box, dpr);
        QCOMPARE(pm.size(), pixels);
        QCOMPARE(pm.deviceIndependentSize().toSize(), shown);
    }

    // The add-to-cart dialog: its size as at scale 1, its photo at the screen's pixels.
    void addToCartDialog()
    {
        Tstokayarinti dlg;
        QCOMPARE(dlg.size(), QSize(550, 631));
        const QPixmap placeholder = dlg.Image1->pixmap();
        QCOMPARE(placeholder.devicePixelRatio(), 2.0);
        QCOMPARE(placeholder.deviceIndependentSize().toSize(), QSize(320, 240));

        dlg.ResimGoster(stripes(QSize(1200, 900)));
        const QPixmap photo = dlg.Image1->pixmap();
        QCOMPARE(photo.devicePixelRatio(), 2.0);
        const QSize area(dlg.width() - 24, 631 - 97 - 190 - 8);
        QCOMPARE(photo.deviceIndependentSize().toSize(), QSize(1200, 900).scaled(area, Qt::KeepAspectRatio));

        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QPixmap grab = dlg.grab();
        QCOMPARE(grab.size(), dlg.size() * 2);
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestYuksekCozunurluk test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_yuksekcozunurluk.moc"
