/*
 * Checks widgets::Marquee, a line of items (text, pictures, custom-drawn cells) that scrolls left
 * across the widget. position is the x of the content's left edge. setText and restart put it at
 * the widget's right edge, and advance(ms) moves it by speed × ms / 1000 pixels. Once the content
 * has fully left on the left, the position wraps back in from the right and wrapped is emitted.
 * Most tests call advance by hand to get exact numbers; the last two rely on the widget's own
 * timer after show, and QTRY_VERIFY polls until movement shows.
 */
#include "platform/widgets/marquee.h"

#include <QEnterEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

using widgets::Marquee;

class TestMarquee : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setTextRestartsFromTheRightEdge();
    void blankTextLeavesNoItemButRuns_data();
    void blankTextLeavesNoItemButRuns();
    void lineComesBackAfterLeaving();
    void speedControlsTheStep_data();
    void speedControlsTheStep();
    void htmlTextGivesPlainTextToAssistiveTools();
    void markupLoadsNothingAndShowsNoPictures();
    void itemsLineUpWithSpacing();
    void scrollsOnItsOwnAndPausesOnHover();
    void stopHoldsTheLine();
};

void TestMarquee::setTextRestartsFromTheRightEdge()
{
    Marquee m;
    m.resize(300, 40);
    m.setSpeed(100);
    m.setText(QStringLiteral("Yeni kampanya başladı"));
    QVERIFY(m.isRunning());
    QCOMPARE(m.itemCount(), 1);
    // The width is 300 and nothing has been advanced yet, so the line starts just off the right
    // edge at x = 300.
    QCOMPARE(m.position(), 300.0);

    m.advance(1000);
    QCOMPARE(m.position(), 200.0);
    m.setText(QStringLiteral("Başka bir haber"));
    QCOMPARE(m.itemCount(), 1);
    // New text replaces the old item and puts the line back at the right edge.
    QCOMPARE(m.position(), 300.0);
    QCOMPARE(m.text(), QStringLiteral("Başka bir haber"));

    m.stop();
    m.setText(QStringLiteral("Durdurulmuştu"));
    // setText on a stopped marquee starts it running again.
    QVERIFY(m.isRunning());
}

void TestMarquee::blankTextLeavesNoItemButRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    // Text made only of spaces, CR, LF and tab counts as blank, the same as empty text.
    QTest::newRow("line breaks and tabs") << QStringLiteral("\r\n\t ");
}

void TestMarquee::blankTextLeavesNoItemButRuns()
{
    QFETCH(QString, text);
    Marquee m;
    m.resize(200, 40);
    m.setText(QStringLiteral("önceki"));
    m.setText(text);
    // The earlier item is dropped, so blank text leaves no items and zero width, but the marquee
    // stays running.
    QCOMPARE(m.itemCount(), 0);
    QCOMPARE(m.contentWidth(), 0);
    QVERIFY(m.isRunning());
    QVERIFY(m.accessibleName().isEmpty());
    m.advance(5000);
    // After a long advance with nothing to show, grab must still paint the empty line.
    QVERIFY(!m.grab().isNull());
}

void TestMarquee::lineComesBackAfterLeaving()
{
    Marquee m;
    m.resize(100, 30);
    m.setSpeed(10);
    // One 40 px item with an empty painter; only its width matters for the wrap arithmetic.
    m.addDrawnItem(40, [](QPainter &, const QRect &) {});
    // restart puts the new item at the right edge, x = 100, so the travel before a wrap is 100 +
    // 40 px.
    m.restart();
    QSignalSpy wrapped(&m, &Marquee::wrapped);

    m.advance(13900); // 139 px: the item's right edge is at x = 1
    QCOMPARE(wrapped.count(), 0);
    QCOMPARE(m.position(), -39.0);
    m.advance(200); // 2 px more: gone 1 px past the left edge, so 1 px in from the right
    QCOMPARE(wrapped.count(), 1);
    QCOMPARE(m.position(), 99.0);

    m.advance(1000 * 1000); // a long stall still lands on the track
    // A 1000 s stall at 10 px/s is 10000 px, far more than one 140 px lap. The position must still
    // land between −40 and 100, so one big step has to wrap as many laps as needed.
    QVERIFY(m.position() <= 100.0 && m.position() >= -40.0);
}

void TestMarquee::speedControlsTheStep_data()
{
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qreal>("moved");
    QTest::newRow("60 px/s for 0.5 s") << 60.0 << qint64(500) << 30.0;
    // Zero or negative speed, and zero or negative elapsed time, all leave the line at its start.
    QTest::newRow("zero speed holds") << 0.0 << qint64(1000) << 0.0;
    QTest::newRow("negative speed holds") << -50.0 << qint64(1000) << 0.0;
    QTest::newRow("no time") << 60.0 << qint64(0) << 0.0;
    QTest::newRow("negative time") << 60.0 << qint64(-100) << 0.0;
}

void TestMarquee::speedControlsTheStep()
{
    QFETCH(qreal, speed);
    QFETCH(qint64, ms);
    QFETCH(qreal, moved);
    Marquee m;
    m.resize(400, 30);
    m.setText(QStringLiteral("haber"));
    m.setSpeed(speed);
    m.advance(ms);
    // The start is the 400 px width, so the expected position is 400 − moved; for example, 400 −
    // 30 = 370 at 60 px/s for 0.5 s.
    QCOMPARE(m.position(), 400.0 - moved);
}

void TestMarquee::htmlTextGivesPlainTextToAssistiveTools()
{
    Marquee m;
    m.setText(QStringLiteral("<b>Kampanya:</b> <font color=\"red\">%20 indirim</font>"));
    // With the default style the text is markup: text() gives the plain text with the tags
    // removed.
    QCOMPARE(m.text(), QStringLiteral("Kampanya: %20 indirim"));
    QCOMPARE(m.accessibleName(), m.text());

    Marquee plain;
    plain.setText(QStringLiteral("<b>olduğu gibi</b>\r\nikinci"), Marquee::TextStyle::Plain);
    // The Plain style keeps tags literally and turns the CR LF pair into a single space.
    QCOMPARE(plain.text(), QStringLiteral("<b>olduğu gibi</b> ikinci"));

    // Markup is not drawn as text: the bold item is narrower than its source shown plainly.
    QVERIFY(m.contentWidth() > 0);
    Marquee source;
    source.setText(QStringLiteral("<b>Kampanya:</b> <font color=\"red\">%20 indirim</font>"),
                   Marquee::TextStyle::Plain);
    QVERIFY(m.contentWidth() < source.contentWidth());
}

void TestMarquee::markupLoadsNothingAndShowsNoPictures()
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("p.png"));
    QImage img(300, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    // A real local picture, 300 px wide, that would widen the line if it were loaded.
    QVERIFY(img.save(picture));

    Marquee bare;
    bare.setText(QStringLiteral("<b>Duyuru</b> sonu"));
    // The markup references a local file image, a remote loopback image and a CSS background
    // image. None of them may be fetched or drawn.
    const QString withPictures =
        QStringLiteral("<b>Duyuru</b><img src=\"%1\"><img src=\"http://127.0.0.1:9/x.png\">"
                       "<span style=\"background-image: url(%1)\"> </span>sonu")
            .arg(QUrl::fromLocalFile(picture).toString());
    Marquee m;
    m.setText(withPictures);
    QCOMPARE(m.text(), QStringLiteral("Duyuru sonu"));
    // The width equals that of the same markup without pictures, so the pictures took no space.
    QCOMPARE(m.contentWidth(), bare.contentWidth());

    // A link is text: the line offers nothing to open.
    Marquee link;
    link.setText(QStringLiteral("<a href=\"http://127.0.0.1:9/\">Tıklayın</a>"));
    QCOMPARE(link.text(), QStringLiteral("Tıklayın"));
    // Only the link text remains, and the widget takes no keyboard focus.
    QCOMPARE(link.focusPolicy(), Qt::NoFocus);
}

void TestMarquee::itemsLineUpWithSpacing()
{
    QWidget host;
    host.resize(200, 24);
    auto *m = new Marquee(&host);
    m->setGeometry(0, 0, 200, 24);
    QPalette pal = m->palette();
    pal.setColor(QPalette::Window, Qt::white);
    m->setPalette(pal);
    m->setItemSpacing(7);
    QPixmap picture(50, 10);
    picture.fill(Qt::blue);
    m->addPicture(picture);
    QRect drawnRect;
    m->addDrawnItem(30, [&drawnRect](QPainter &p, const QRect &r) {
        drawnRect = r;
        p.fillRect(r, Qt::red);
    });
    QCOMPARE(m->itemCount(), 2);
    // Content width is the item widths plus the spacing between items: 50 + 7 + 30. No spacing is
    // added after the last item.
    QCOMPARE(m->contentWidth(), 50 + 7 + 30);

    m->restart();
    m->setSpeed(100);
    m->advance(1500); // left edge at x = 50
    host.show();
    const QImage shot = host.grab().toImage();
    // The picture spans x 50..99 and the spacing x 100..106. The drawn item therefore gets its
    // rect at x = 107, at the full widget height of 24.
    QCOMPARE(drawnRect, QRect(107, 0, 30, 24));
    QCOMPARE(shot.pixelColor(75, 12), QColor(Qt::blue));
    // A 10 px tall picture centred in 24 rows covers y = 7..16, so row 2 shows the white window.
    QCOMPARE(shot.pixelColor(75, 2), QColor(Qt::white)); // the picture is centred vertically
    QCOMPARE(shot.pixelColor(103, 12), QColor(Qt::white)); // spacing
    QCOMPARE(shot.pixelColor(120, 12), QColor(Qt::red));
    // x = 140 is past the drawn item, which ends at x = 136.
    QCOMPARE(shot.pixelColor(140, 12), QColor(Qt::white));

    m->clear();
    QCOMPARE(m->itemCount(), 0);
    QCOMPARE(m->contentWidth(), 0);
}

void TestMarquee::scrollsOnItsOwnAndPausesOnHover()
{
    Marquee m;
    m.resize(300, 30);
    m.setSpeed(200);
    m.setPauseOnHover(true);
    m.setText(QStringLiteral("kayan yazı"));
    m.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    QTest::qWait(50);
    QEvent leave(QEvent::Leave); // the pointer may have been over it when it appeared
    QApplication::sendEvent(&m, &leave);
    // At 200 px/s the line leaves x = 300 within a few timer ticks; QTRY_VERIFY polls until it
    // does or times out.
    QTRY_VERIFY(m.position() < 280.0);

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&m, &enter);
    // With pause on hover set, an enter event pauses the line at once.
    QVERIFY(m.isPaused());
    QTest::qWait(50);
    const qreal held = m.position();
    QTest::qWait(250);
    // Over 250 ms the paused line does not move at all.
    QCOMPARE(m.position(), held);

    QApplication::sendEvent(&m, &leave);
    // Leave resumes the line from where it was held.
    QVERIFY(!m.isPaused());
    QTRY_VERIFY(m.position() < held);

    // With hover pausing off, the same enter event leaves the line scrolling.
    m.setPauseOnHover(false);
    QApplication::sendEvent(&m, &enter);
    const qreal moving = m.position();
    QTRY_VERIFY(m.position() < moving);
}

void TestMarquee::stopHoldsTheLine()
{
    Marquee m;
    m.resize(300, 30);
    m.setSpeed(200);
    m.setText(QStringLiteral("kayan yazı"));
    m.show();
    QTRY_VERIFY(m.position() < 290.0);
    m.stop();
    const qreal held = m.position();
    QTest::qWait(200);
    // stop freezes the position even though the widget is shown and its timer would otherwise keep
    // moving it.
    QCOMPARE(m.position(), held);
    m.start();
    // start makes the line move on again from the held position.
    QTRY_VERIFY(m.position() < held);
}

QTEST_MAIN(TestMarquee)
#include "tst_marquee.moc"
