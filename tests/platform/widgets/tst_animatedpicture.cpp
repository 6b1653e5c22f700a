/*
 * Drives widgets::AnimatedPicture through loading bytes, playing and stopping animations, slicing
 * a frame strip, following the picture height and fitting a picture into the widget. GIF input
 * comes from testgif, so frame colours and sizes are known exactly: palette index 0 is red, 1 is
 * blue and 2 is green. Results are checked by sampling pixel colours of currentPixmap() or of a
 * grab. Timing steps wait with QTRY_VERIFY instead of fixed sleeps, except where a pause must show
 * that nothing changes.
 */
#include "platform/widgets/animatedpicture.h"

#include "gifwriter.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using widgets::AnimatedPicture;

namespace {

const QList<QColor> palette{Qt::red, Qt::blue, Qt::green, Qt::white};
const QSize gifSize(8, 6);

// Two solid 8 × 6 frames, red then blue, each with the default 10 cs delay and a loop block.
QByteArray twoFrameGif()
{
    return testgif::encode(gifSize, palette, {testgif::solid(gifSize, 0), testgif::solid(gifSize, 1)});
}

// Encodes an image in the named Qt format into memory, so the still-picture inputs need no files.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Samples the middle pixel, which for a solid frame is the frame's colour whatever happens at
// scaled edges.
QColor centre(const QPixmap &pm)
{
    const QImage img = pm.toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

} // namespace

class TestAnimatedPicture : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badBytesShowNothing_data();
    void badBytesShowNothing();
    void gifPlaysAndStops();
    void stillPictures_data();
    void stillPictures();
    void frameStrip_data();
    void frameStrip();
    void autoHeightFollowsPicture();
    void fit_data();
    void fit();
};

void TestAnimatedPicture::badBytesShowNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray gif = twoFrameGif();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("no picture here");
    QTest::newRow("gif signature only") << QByteArray("GIF89a");
    // 13 bytes of signature and screen descriptor plus 12 bytes of palette, cut before any
    // extension or frame.
    QTest::newRow("gif header without frames") << gif.left(13 + 12);
    // Keeps the image separator and the five bytes after it, so the cut falls inside the image
    // descriptor.
    QTest::newRow("gif cut in first frame") << gif.left(gif.indexOf(char(0x2C)) + 6);
    QByteArray huge = gif;
    // Bytes 6..9 are the width and height that put16 wrote.
    huge[6] = huge[7] = huge[8] = huge[9] = char(0xFF); // 65535 × 65535 screen
    QTest::newRow("gif with huge screen") << huge;
    QTest::newRow("png signature only") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("jpeg start only") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10);
    QTest::newRow("bmp header only") << QByteArray("BM\x46\x00\x00\x00", 6);
}

void TestAnimatedPicture::badBytesShowNothing()
{
    QFETCH(QByteArray, bytes);
    AnimatedPicture picture;
    picture.resize(40, 30);
    picture.setPicture(QPixmap(5, 5)); // a previous picture is dropped too
    QSignalSpy changed(&picture, &AnimatedPicture::pictureChanged);

    QVERIFY(!picture.load(bytes));
    QVERIFY(!picture.hasPicture());
    QCOMPARE(picture.frameCount(), 0);
    QVERIFY(picture.currentPixmap().isNull());
    // A failed load still counts as one change, because the earlier 5 × 5 picture is dropped.
    QCOMPARE(changed.count(), 1);
    picture.show();
    QVERIFY(!picture.grab().isNull()); // paints without a picture
}

void TestAnimatedPicture::gifPlaysAndStops()
{
    AnimatedPicture picture;
    picture.resize(gifSize);
    QVERIFY(picture.load(twoFrameGif()));
    QVERIFY(picture.hasPicture());
    QVERIFY(picture.isAnimated());
    QCOMPARE(picture.frameCount(), 2);
    QCOMPARE(picture.pictureSize(), gifSize);
    QCOMPARE(centre(picture.currentPixmap()), QColor(Qt::red));

    // Nothing calls start() here, so showing the widget is what starts playback.
    picture.show();
    QVERIFY(picture.isRunning());
    QSignalSpy frames(&picture, &AnimatedPicture::frameChanged);
    // Frame 1 is blue. QTRY polls until its 100 ms delay has passed.
    QTRY_VERIFY(centre(picture.currentPixmap()) == QColor(Qt::blue));
    QTRY_VERIFY(frames.count() >= 2); // goes round

    picture.stop();
    QVERIFY(!picture.isRunning());
    const int held = picture.currentFrame();
    const int seen = int(frames.count());
    // 300 ms is three frame delays, long enough that a running animation would have moved on.
    QTest::qWait(300);
    QCOMPARE(picture.currentFrame(), held);
    QCOMPARE(int(frames.count()), seen);

    picture.start();
    // After stop(), start() makes frames advance again.
    QTRY_VERIFY(frames.count() > seen);
}

void TestAnimatedPicture::stillPictures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QImage image(12, 7, QImage::Format_RGB32);
    image.fill(Qt::green);
    QTest::newRow("png") << encoded(image, "PNG");
    QTest::newRow("bmp") << encoded(image, "BMP");
    QTest::newRow("jpeg") << encoded(image, "JPEG");
    // Palette index 2 is green, matching the 12 × 7 green image of the other rows.
    QTest::newRow("gif of one frame") << testgif::encode(QSize(12, 7), palette, {testgif::solid(QSize(12, 7), 2)});
}

void TestAnimatedPicture::stillPictures()
{
    QFETCH(QByteArray, bytes);
    AnimatedPicture picture;
    QVERIFY(picture.load(bytes));
    QCOMPARE(picture.frameCount(), 1);
    QVERIFY(!picture.isAnimated());
    QVERIFY(!picture.isRunning());
    QCOMPARE(picture.pictureSize(), QSize(12, 7));
    const QColor c = centre(picture.currentPixmap());
    // A tolerance is used instead of equality because JPEG is lossy. The colour name is printed on
    // failure.
    QVERIFY2(c.green() > 200 && c.red() < 60 && c.blue() < 60, qPrintable(c.name()));
}

void TestAnimatedPicture::frameStrip_data()
{
    // A strip yields only whole frames of frameWidth. Leftover columns are dropped, and a zero
    // width or a width larger than the strip gives no frames.
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("frameWidth");
    QTest::addColumn<int>("frames");
    QTest::newRow("three frames") << 30 << 10 << 3;
    QTest::newRow("partial frame at the end dropped") << 35 << 10 << 3;
    QTest::newRow("one frame") << 10 << 10 << 1;
    QTest::newRow("frame wider than strip") << 10 << 11 << 0;
    QTest::newRow("zero frame width") << 30 << 0 << 0;
}

void TestAnimatedPicture::frameStrip()
{
    QFETCH(int, stripWidth);
    QFETCH(int, frameWidth);
    QFETCH(int, frames);
    QImage strip(stripWidth, 8, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int x = 0; x < stripWidth; ++x) {
        // Each frameWidth-wide band takes the next of four colours, so frame 0 is red and frame 1
        // is green. With width 0 the strip is black, which avoids dividing by zero.
        const QColor c = frameWidth > 0 ? colours[(x / frameWidth) % 4] : QColor(Qt::black);
        for (int y = 0; y < 8; ++y)
            strip.setPixelColor(x, y, c);
    }
    AnimatedPicture picture;
    // The return value is true exactly when at least one frame was cut.
    QCOMPARE(picture.setFrameStrip(QPixmap::fromImage(strip), frameWidth, 20), frames > 0);
    QCOMPARE(picture.frameCount(), frames);
    if (frames == 0)
        return;
    QCOMPARE(picture.pictureSize(), QSize(frameWidth, 8));
    QCOMPARE(centre(picture.currentPixmap()), QColor(Qt::red));
    if (frames > 1) {
        picture.show();
        // Only strips of more than one frame animate once shown.
        QTRY_VERIFY(centre(picture.currentPixmap()) == QColor(Qt::green));
    }
}

void TestAnimatedPicture::autoHeightFollowsPicture()
{
    AnimatedPicture picture;
    picture.setAutoHeight(true);
    // With auto height on and nothing loaded, the height is 0.
    QCOMPARE(picture.height(), 0);
    QVERIFY(picture.load(twoFrameGif()));
    QCOMPARE(picture.height(), gifSize.height());
    picture.clear();
    QCOMPARE(picture.height(), 0);
    // A failed load also leaves the height at 0.
    QVERIFY(!picture.load(QByteArray("bad")));
    QCOMPARE(picture.height(), 0);
}

void TestAnimatedPicture::fit_data()
{
    QTest::addColumn<AnimatedPicture::Fit>("fit");
    QTest::addColumn<bool>("centered");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    // a 10 × 10 red picture in a 40 × 20 widget
    QTest::newRow("stretch") << AnimatedPicture::Fit::Stretch << true << QPoint(1, 1) << QPoint(-1, -1);
    // Proportional scales 10 × 10 to 20 × 20, limited by the height. Centred, it spans x 10..30,
    // so (20, 10) is red and (5, 10) is white.
    QTest::newRow("proportional, centred") << AnimatedPicture::Fit::Proportional << true << QPoint(20, 10)
                                           << QPoint(5, 10);
    // Left-aligned, the 20 × 20 picture spans x 0..20, so (30, 10) stays white.
    QTest::newRow("proportional, left") << AnimatedPicture::Fit::Proportional << false << QPoint(5, 10)
                                        << QPoint(30, 10);
    // Unscaled and centred, the picture covers x 15..25 and y 5..15, so (20, 2) lies above it.
    QTest::newRow("natural, centred") << AnimatedPicture::Fit::None << true << QPoint(20, 10) << QPoint(20, 2);
    // Unscaled at the top left, the picture covers 0..10 on both axes.
    QTest::newRow("natural, top left") << AnimatedPicture::Fit::None << false << QPoint(2, 2) << QPoint(12, 12);
}

void TestAnimatedPicture::fit()
{
    QFETCH(AnimatedPicture::Fit, fit);
    QFETCH(bool, centered);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    QWidget host;
    // The white, auto-filled host makes every pixel the picture leaves uncovered read as white.
    host.setAutoFillBackground(true);
    QPalette pal = host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    host.setPalette(pal);
    host.resize(40, 20);
    // Owned by host, which deletes it.
    auto *picture = new AnimatedPicture(&host);
    picture->setGeometry(0, 0, 40, 20);
    QPixmap red(10, 10);
    red.fill(Qt::red);
    picture->setPicture(red);
    picture->setFit(fit);
    picture->setCentered(centered);
    // Grabbing the host renders the child picture over the host's background.
    const QImage shot = host.grab().toImage();
    QCOMPARE(shot.pixelColor(inside), QColor(Qt::red));
    if (outside.x() >= 0)
        QCOMPARE(shot.pixelColor(outside), QColor(Qt::white));
}

QTEST_MAIN(TestAnimatedPicture)
#include "tst_animatedpicture.moc"
