/*
 * Tests the machine and session helpers: computer ID, host and user names, local IPv4 address,
 * per-user folders, URL encoding, and dataset checks and number formatting. The identity helpers
 * get their inputs from the facts of a services::Recorder. Each test sets fields of rec.facts and
 * calls the helper while the recorder is alive. Data-driven tests list inputs and expected output
 * in *_data slots, which are fetched row by row.
 */
#include "session/kimlik.h"
#include "session/ortak.h"

#include "platform/dataset/clientdataset.h"
#include "platform/services/recorder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using services::NetworkAdapter;

namespace {
// An adapter name with an optional hardware address; std::nullopt is an adapter whose address
// could not be read.
NetworkAdapter adapter(const char *name, std::optional<QByteArray> address)
{
    return {QString::fromLatin1(name), std::move(address)};
}
// Six zero bytes. They are passed over while another adapter follows and are used only as a last
// resort, as the "only zeros" row shows.
const QByteArray kZeros(6, '\0');
const QByteArray kMac = QByteArray::fromHex("001a2b3c4d5e");
const QByteArray kOther = QByteArray::fromHex("a0b1c2d3e4f5");
} // namespace

// Lets std::optional<QString> be a QTest data column.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestKimlik : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void computerId_data()
    {
        QTest::addColumn<std::optional<QString>>("disk");
        QTest::addColumn<QList<NetworkAdapter>>("adapters");
        QTest::addColumn<QString>("expected");
        const QList<NetworkAdapter> one = {adapter("eth0", kMac)};
        // A disk serial wins over every adapter and is upper-cased.
        QTest::newRow("disk serial") << std::optional<QString>(QStringLiteral("wd-wx41a")) << one << "WD-WX41A";
        // All whitespace is removed: leading, trailing and inside.
        QTest::newRow("inner blanks") << std::optional<QString>(QStringLiteral("  S3Z 9N B0K 123  ")) << one << "S3Z9NB0K123";
        // With no disk serial, or one that is only whitespace, the first adapter's address becomes
        // the ID as upper-case hex pairs joined by dashes.
        QTest::newRow("no disk → MAC") << std::optional<QString>() << one << "00-1A-2B-3C-4D-5E";
        QTest::newRow("blank disk → MAC") << std::optional<QString>(QStringLiteral(" \t ")) << one << "00-1A-2B-3C-4D-5E";
        // The all-zero address is skipped. The search stops at the first non-zero address, so eth1
        // is never used.
        QTest::newRow("zeros first → next adapter") << std::optional<QString>()
            << QList<NetworkAdapter>{adapter("lo", kZeros), adapter("eth0", kOther), adapter("eth1", kMac)}
            << "A0-B1-C2-D3-E4-F5";
        // An adapter whose address cannot be read stops the search with an empty ID, even though
        // eth0 follows.
        QTest::newRow("unreadable adapter ends the search") << std::optional<QString>()
            << QList<NetworkAdapter>{adapter("lo", kZeros), adapter("tun0", std::nullopt), adapter("eth0", kMac)}
            << "";
        // When zero addresses are all there is, the zero address is used rather than an empty ID.
        QTest::newRow("only zeros") << std::optional<QString>() << QList<NetworkAdapter>{adapter("lo", kZeros)}
                                    << "00-00-00-00-00-00";
        QTest::newRow("nothing") << std::optional<QString>() << QList<NetworkAdapter>{} << "";
    }
    void computerId()
    {
        QFETCH(std::optional<QString>, disk);
        QFETCH(QList<NetworkAdapter>, adapters);
        QFETCH(QString, expected);
        services::Recorder rec;
        rec.facts.diskSerial = disk;
        rec.facts.adapterList = adapters;
        QCOMPARE(BilgisayarIDVer(), expected);
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short") << "ofis-pc" << "ofis-pc";
        QTest::newRow("15 chars") << "ABCDEFGHIJKLMNO" << "ABCDEFGHIJKLMNO";
        // Sixteen characters is one past the 15-character limit, so both names come back empty,
        // not truncated.
        QTest::newRow("16 chars") << "ABCDEFGHIJKLMNOP" << "";
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        services::Recorder rec;
        rec.facts.host = name;
        rec.facts.user = name;
        QCOMPARE(BilgisayarAdiVer(), expected);
        QCOMPARE(KullaniciAdiVer(), expected);
        // With the host fact cleared, the computer name is empty.
        rec.facts.host.reset();
        QCOMPARE(BilgisayarAdiVer(), QString());
    }

    void localAddress()
    {
        services::Recorder rec;
        rec.facts.host = QStringLiteral("ofis");
        // When the host has no IPv4 entry, the helper gives the loopback address.
        QCOMPARE(IcIpVer(), QStringLiteral("127.0.0.1"));
        // The address is looked up under the host name fact.
        rec.facts.ipv4.insert(QStringLiteral("ofis"), QStringLiteral("192.168.1.20"));
        QCOMPARE(IcIpVer(), QStringLiteral("192.168.1.20"));
    }

    void folders()
    {
        QTemporaryDir home;
        // Points the config location at a temporary home. The config directory itself is made
        // next, so AyarKlasoru only has to create its own subfolder.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8() + "/config");
        QDir().mkpath(home.path() + QStringLiteral("/config"));
        const QString folder = AyarKlasoru();
        QCOMPARE(folder, home.path() + QStringLiteral("/config/kolvex"));
        // AyarKlasoru creates the folder, not only names it.
        QVERIFY(QDir(folder).exists());
        QVERIFY(!BelgelerKlasoru().endsWith(QLatin1Char('/')));
        QVERIFY(!YerelVeriKlasoru().endsWith(QLatin1Char('/')));
    }

    void urlEncoding_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "http://kolvex.local/tarvokart.html?cari=120.01&firma=KOLVEX"
                               << "http://kolvex.local/tarvokart.html?cari=120.01&firma=KOLVEX";
        // Non-ASCII letters are percent-encoded as UTF-8 bytes and the space as %20. Scheme, host,
        // port, '?' and '=' stay as they are.
        QTest::newRow("turkish and blank") << "http://h:8080/a?ad=Şahin Oto" << "http://h:8080/a?ad=%C5%9Eahin%20Oto";
        // '+' and '#' are encoded too, so the '#' becomes part of the query value and not a
        // fragment marker.
        QTest::newRow("reserved") << "http://h/a?t=1+1#x" << "http://h/a?t=1%2B1%23x";
    }
    void urlEncoding()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(UrlKodla(url), expected);
    }

    void datasetChecks()
    {
        data::ClientDataSet ds;
        // A dataset that was never created has neither data nor a selected row.
        QVERIFY(!VeriVarmi(ds));
        QVERIFY(!SeciliVarmi(ds));
        // SEC works as the selection flag: the row holding 1 is what makes SeciliVarmi true below.
        ds.FieldDefs() = {{QStringLiteral("SEC"), data::FieldType::Int32, 0, false},
                          {QStringLiteral("TUTAR"), data::FieldType::Double, 0, false},
                          {QStringLiteral("FIYAT"), data::FieldType::Currency, 0, false}};
        ds.CreateDataSet();
        QVERIFY(!VeriVarmi(ds));
        // Only the third of the four rows is selected.
        for (int sec : {0, 0, 1, 0}) {
            ds.Append();
            ds.Fields(0).SetAsInteger(sec);
            ds.Fields(1).SetAsFloat(1234.5);
            ds.Fields(2).SetAsFloat(1234.5);
            ds.Post();
        }
        QVERIFY(VeriVarmi(ds));
        QVERIFY(SeciliVarmi(ds));
        // SeciliVarmi moves the cursor. After the appends it sat on the last row, and now it is on
        // the selected third row, number 2.
        QCOMPARE(ds.RecNo(), 2);
        ds.MoveTo(2);
        ds.Edit();
        ds.Fields(0).SetAsInteger(0);
        ds.Post();
        QVERIFY(!SeciliVarmi(ds));
        // With no selected row left, the scan runs to the end and leaves the cursor at Eof.
        QVERIFY(ds.Eof());

        // In the Turkish locale '.' groups thousands and ',' marks decimals.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // The float field gets a grouped two-decimal format, so 1234.5 shows as 1.234,50.
        SayiAlanlariniBicimle(ds);
        ds.First();
        QCOMPARE(ds.Fields(1).DisplayText(), QStringLiteral("1.234,50"));
        QCOMPARE(ds.Fields(2).DisplayFormat(), QStringLiteral(",0.00 TL;-,0.00 TL")); // currency keeps its own
        QCOMPARE(ds.Fields(2).DisplayText(), QStringLiteral("1.234,50 TL"));
    }
};

QTEST_MAIN(TestKimlik)
#include "tst_kimlik.moc"
