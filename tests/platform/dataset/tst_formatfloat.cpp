/*
 * Table-driven checks of FormatFloat, which renders a double through a format pattern in a given
 * locale, and of RoundTwoDecimalsViaText, which rounds to two decimals. The format rows cover
 * grouping, required and optional digits, sections split by ';' for positive, negative and zero
 * values, quoted literals, and rounding half away from zero. Each rounding row runs under three
 * locales to show that the result does not depend on the separators.
 */
#include "platform/dataset/formatfloat.h"

#include <QTest>

using data::FormatFloat;
using data::RoundTwoDecimalsViaText;

class TestFormatFloat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");

        QTest::newRow("tr grouping") << "tr_TR" << "#,###,##0.00" << 1234.5 << "1.234,50";
        QTest::newRow("tr millions") << "tr_TR" << "#,###,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("tr below one") << "tr_TR" << "#,###,##0.00" << 0.5 << "0,50";
        QTest::newRow("tr negative") << "tr_TR" << "#,###,##0.00" << -1234.5 << "-1.234,50";
        // Two '0's before the point require at least two integer digits, so 5 becomes "05,00".
        QTest::newRow("two int zeros") << "tr_TR" << "#,###,##00.00" << 5.0 << "05,00";
        // With no '0' before the point, the integer part of 0.5 disappears, leaving ",50".
        QTest::newRow("no int zero") << "tr_TR" << "#,###,##.00" << 0.5 << ",50";
        QTest::newRow("no int zero, zero") << "tr_TR" << "#,###,##.00" << 0.0 << ",00";
        QTest::newRow("currency pos") << "tr_TR" << ",0.00 TL;-,0.00 TL" << 1500.0 << "1.500,00 TL";
        QTest::newRow("currency neg") << "tr_TR" << ",0.00 TL;-,0.00 TL" << -2.5 << "-2,50 TL";
        // The double closest to 1.005 lies just below it, yet the expected "1,01" requires
        // rounding up.
        QTest::newRow("half away") << "tr_TR" << "0.00" << 1.005 << "1,01";
        QTest::newRow("half away neg") << "tr_TR" << "0.00" << -0.125 << "-0,13";
        // 0.001 shows as zero at two decimals, so the third section "yok" is used.
        QTest::newRow("zero section") << "tr_TR" << "0.00;-0.00;yok" << 0.001 << "yok";
        QTest::newRow("quoted literal") << "tr_TR" << "0.0 \"adet\"" << 3.0 << "3,0 adet";
        QTest::newRow("en grouping") << "en_US" << "#,###,##0.00" << 1234.5 << "1,234.50";
        // With no decimal places, 2500.5 rounds half away from zero to 2501.
        QTest::newRow("integer only") << "tr_TR" << "#,##0" << 2500.5 << "2.501";
        // 1e20 is written out in full digits, with no exponent.
        QTest::newRow("huge") << "tr_TR" << "0.00" << 1e20 << "100000000000000000000,00";
    }
    void format()
    {
        QFETCH(QString, locale);
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(FormatFloat(format, value, QLocale(locale)), expected);
    }

    void roundTwo_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.125") << 0.125 << 0.13;
        QTest::newRow("1.005") << 1.005 << 1.01;
        QTest::newRow("2.675") << 2.675 << 2.68;
        QTest::newRow("-0.125") << -0.125 << -0.13;
        // 3 * 12.5 is exactly 37.5, which already has fewer than two decimals and stays as it is.
        QTest::newRow("3x12.50") << 3 * 12.5 << 37.5;
        QTest::newRow("below one reads back") << 0.5 << 0.5;
        QTest::newRow("thousands") << 1234.565 << 1234.57;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("already two") << 19.99 << 19.99;
    }
    void roundTwo()
    {
        QFETCH(double, value);
        QFETCH(double, expected);
        // The text form depends on the separators, the value must not.
        for (const char *name : {"tr_TR", "en_US", "de_DE"})
            QCOMPARE(RoundTwoDecimalsViaText(value, QLocale(QString::fromLatin1(name))), expected);
    }
};

QTEST_APPLESS_MAIN(TestFormatFloat)
#include "tst_formatfloat.moc"
