/*
 * Checks widgets::applyTheme and the font helpers. A Theme carries, among its settings, a base
 * style name and a style sheet. applyTheme either sets the whole look on the application or, when
 * the style is unknown or the sheet is empty or blank, changes nothing and reports why through an
 * optional error string. The font tests check that resolveFamily takes the first installed name
 * from a preference list and otherwise falls back to some installed family.
 */
#include "platform/widgets/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

using widgets::Theme;

class TestTheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureKeepsTheDefaultLook_data();
    void failureKeepsTheDefaultLook();
    void appliesTheSapphireLook();
    void familyResolution_data();
    void familyResolution();
    void programFonts();
};

void TestTheme::failureKeepsTheDefaultLook_data()
{
    QTest::addColumn<QString>("baseStyle");
    QTest::addColumn<QString>("styleSheet");
    QTest::newRow("unknown base style") << QStringLiteral("NoSuchStyle") << QStringLiteral("QMenu { color: red; }");
    QTest::newRow("empty base style") << QString() << QStringLiteral("QMenu { color: red; }");
    QTest::newRow("empty style sheet") << QStringLiteral("Fusion") << QString();
    QTest::newRow("blank style sheet") << QStringLiteral("Fusion") << QStringLiteral("  \n ");
}

void TestTheme::failureKeepsTheDefaultLook()
{
    QFETCH(QString, baseStyle);
    QFETCH(QString, styleSheet);
    auto *app = qApp;
    // Snapshot of style, palette and font before the failing call; all three must come out
    // unchanged.
    const QString styleBefore = app->style()->name();
    const QPalette paletteBefore = QApplication::palette();
    const QFont fontBefore = QApplication::font();

    // Starts from the stock theme so that only the two overridden fields can cause the failure.
    Theme broken = widgets::sapphireKamri();
    broken.baseStyle = baseStyle;
    broken.styleSheet = styleSheet;
    QString error;
    QVERIFY(!widgets::applyTheme(*app, broken, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(app->style()->name(), styleBefore);
    QCOMPARE(QApplication::palette(), paletteBefore);
    QCOMPARE(QApplication::font(), fontBefore);
    // A failed apply must not leave a partial style sheet behind.
    QVERIFY(app->styleSheet().isEmpty());
    // The error pointer is optional; leaving it out gives the same false result.
    QVERIFY(!widgets::applyTheme(*app, broken)); // without asking for the reason
}

void TestTheme::appliesTheSapphireLook()
{
    // Pre-filled so that the check below proves a successful call clears the error string.
    QString error = QStringLiteral("stale");
    QVERIFY(widgets::applyTheme(*qApp, &error));
    QVERIFY(error.isEmpty());
    const QString sheet = qApp->styleSheet();
    qApp->setStyleSheet(QString()); // the style sheet style hides the name of its base
    QCOMPARE(qApp->style()->name().toLower(), QStringLiteral("fusion"));
    // Puts the sheet back so that the remaining checks see the full theme.
    qApp->setStyleSheet(sheet);
    QCOMPARE(QApplication::palette().color(QPalette::Window), widgets::colors::panel);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), widgets::colors::highlight);
    QCOMPARE(QApplication::palette().color(QPalette::HighlightedText), widgets::colors::highlightedText);
    QVERIFY(qApp->styleSheet().contains(QLatin1String("QTabBar::tab")));
    QCOMPARE(QApplication::font().family(), widgets::programFamily());

    // A window can still colour its own button captions through the palette.
    QPushButton button(QStringLiteral("12"));
    // The theme's style sheet must not override a widget's own ButtonText colour.
    QPalette red = button.palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    button.setPalette(red);
    button.resize(80, 40);
    const QImage shot = button.grab().toImage();
    bool reddish = false;
    for (int y = 0; y < shot.height() && !reddish; ++y) {
        for (int x = 0; x < shot.width() && !reddish; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // A loose test for red, since antialiased caption pixels are rarely pure red.
            reddish = c.red() > 180 && c.green() < 90 && c.blue() < 90;
        }
    }
    QVERIFY(reddish);
}

void TestTheme::familyResolution_data()
{
    const QString installed = QFontDatabase::families().value(0);
    QTest::addColumn<QStringList>("preferred");
    QTest::addColumn<QString>("expected"); // empty: any installed sans-serif
    QTest::newRow("first missing, second installed")
        << QStringList{QStringLiteral("NoSuchFamily 1"), installed} << installed;
    QTest::newRow("installed first") << QStringList{installed, QStringLiteral("NoSuchFamily 1")} << installed;
    QTest::newRow("none installed") << QStringList{QStringLiteral("NoSuchFamily 1"), QStringLiteral("NoSuchFamily 2")}
                                    << QString();
    QTest::newRow("empty list") << QStringList{} << QString();
}

void TestTheme::familyResolution()
{
    QFETCH(QStringList, preferred);
    QFETCH(QString, expected);
    // resolveFamily never returns an empty name, whatever the input.
    const QString family = widgets::resolveFamily(preferred);
    QVERIFY(!family.isEmpty());
    if (!expected.isEmpty())
        QCOMPARE(family, expected);
    else
        QVERIFY(!family.startsWith(QLatin1String("NoSuchFamily")));
}

void TestTheme::programFonts()
{
    const QString family = widgets::programFamily();
    QVERIFY(QFontDatabase::hasFamily(family));
    // Tahoma is required when it is installed; otherwise any installed family is accepted.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma")))
        QCOMPARE(family, QStringLiteral("Tahoma"));

    // programFont takes a size in points and a bold flag; programFontPx takes a size in pixels and
    // is not bold.
    const QFont points = widgets::programFont(15, true);
    QCOMPARE(points.family(), family);
    QCOMPARE(points.pointSizeF(), 15.0);
    QVERIFY(points.bold());
    const QFont pixels = widgets::programFontPx(13);
    QCOMPARE(pixels.pixelSize(), 13);
    QVERIFY(!pixels.bold());
    const QFont arial = widgets::arialFontPx(24);
    QCOMPARE(arial.pixelSize(), 24);
    // arialFontPx must resolve to an installed family even where Arial itself is absent.
    QVERIFY(QFontDatabase::hasFamily(arial.family()));
}

QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
