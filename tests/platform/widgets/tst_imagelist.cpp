/*
 * Checks widgets::ImageList, a list of pictures of one fixed size that are indexed in the order
 * they were added. Each test builds a list with an image size, adds pixmaps made by filled, and
 * reads them back by index through pixmap, icon and isValidIndex. The tests expect an out-of-range
 * index to give null results rather than fail, and a null picture to keep its slot. They also
 * expect pictures of another size to be fitted and centred, and replace to refuse indices outside
 * the list.
 */
#include "platform/widgets/imagelist.h"

#include <QtTest>

using widgets::ImageList;

namespace {
// Solid pixmap of one colour. A new QPixmap has undefined contents until fill, so the fill is
// needed before any pixel check.
QPixmap filled(QSize size, QColor colour)
{
    QPixmap pm(size);
    pm.fill(colour);
    return pm;
}
} // namespace

class TestImageList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void indices_data();
    void indices();
    void picturesAreFittedToTheListSize();
    void replace();
};

void TestImageList::indices_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("valid");
    QTest::newRow("first") << 0 << true;
    // Row 1 is the null QPixmap added in indices, and it still counts as a valid index.
    QTest::newRow("null picture keeps its place") << 1 << true;
    QTest::newRow("last") << 2 << true;
    QTest::newRow("one past the end") << 3 << false;
    QTest::newRow("negative") << -1 << false;
    QTest::newRow("far out") << 1000000 << false;
}

void TestImageList::indices()
{
    QFETCH(int, index);
    QFETCH(bool, valid);
    ImageList list(QSize(16, 16));
    QCOMPARE(list.add(filled({16, 16}, Qt::red)), 0);
    QCOMPARE(list.add(QPixmap()), 1);
    QCOMPARE(list.add(filled({16, 16}, Qt::blue)), 2);
    QCOMPARE(list.count(), 3);

    QCOMPARE(list.isValidIndex(index), valid);
    QCOMPARE(list.pixmap(index).isNull(), !valid);
    QCOMPARE(list.icon(index).isNull(), !valid);
    if (valid) {
        QCOMPARE(list.pixmap(index).size(), QSize(16, 16));
        QVERIFY(!list.icon(index).pixmap(16, 16).isNull());
    }
    // A null picture reads back as a full-size pixmap that is transparent at its centre, so it
    // takes a slot but shows nothing.
    const QImage second = list.pixmap(1).toImage();
    QCOMPARE(second.pixelColor(8, 8).alpha(), 0);
    QCOMPARE(list.pixmap(2).toImage().pixelColor(8, 8), QColor(Qt::blue));
}

void TestImageList::picturesAreFittedToTheListSize()
{
    ImageList list(QSize(24, 24));
    list.add(filled({48, 24}, Qt::green)); // wide: scaled to 24 × 12, centred
    const QImage img = list.pixmap(0).toImage();
    QCOMPARE(img.size(), QSize(24, 24));
    QCOMPARE(img.pixelColor(12, 12), QColor(Qt::green));
    // The 24 × 12 band, centred in 24 rows, covers y = 6..17. Rows 2 and 21 therefore lie in the
    // transparent margins.
    QCOMPARE(img.pixelColor(12, 2).alpha(), 0);
    QCOMPARE(img.pixelColor(12, 21).alpha(), 0);

    list.add(filled({8, 8}, Qt::red)); // small: enlarged to fill
    QCOMPARE(list.pixmap(1).toImage().pixelColor(1, 1), QColor(Qt::red));

    // A list size with no positive area is expected to clamp to 1 × 1.
    ImageList degenerate(QSize(0, -5));
    QCOMPARE(degenerate.imageSize(), QSize(1, 1));
}

void TestImageList::replace()
{
    ImageList list(QSize(16, 16));
    list.add(filled({16, 16}, Qt::red));
    QVERIFY(list.replace(0, filled({16, 16}, Qt::blue)));
    QCOMPARE(list.pixmap(0).toImage().pixelColor(4, 4), QColor(Qt::blue));
    // Index 1 is one past the only entry, so replace returns false and must not append; the count
    // stays 1.
    QVERIFY(!list.replace(1, filled({16, 16}, Qt::blue)));
    QVERIFY(!list.replace(-1, filled({16, 16}, Qt::blue)));
    QCOMPARE(list.count(), 1);
    list.clear();
    QCOMPARE(list.count(), 0);
    // After clear, index 0 is out of range again and gives a null pixmap.
    QVERIFY(list.pixmap(0).isNull());
}

QTEST_MAIN(TestImageList)
#include "tst_imagelist.moc"
