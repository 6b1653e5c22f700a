// Dataset packets into a client dataset: text stays in the packet where it can, and reads
// back exactly as the decoder's own table gives it.

#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/packet.h"
#include "platform/dataset/clientdataset.h"
#include "remote/sonuclar.h"

#include <QtTest>

#include <set>

using namespace dsnap;

namespace {

// Root of the shared fixtures: KOLVEX_SHARED if set, otherwise a path relative to the working
// directory.
QString sharedDir() { return qEnvironmentVariable("KOLVEX_SHARED", QStringLiteral("../shared")); }

// Copies every byte of the string, embedded zeros included.
QByteArray bytesOf(const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Every cell of the dataset against the decoder's table: nulls, text, numbers.
void compareWithTable(const data::ClientDataSet &ds, const Table &t)
{
    QCOMPARE(ds.RecordCount(), int(t.rows.size()));
    QCOMPARE(ds.FieldCount(), int(t.columns.size()));
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            const Cell &cell = t.rows[r][c];
            const int row = int(r), col = int(c);
            // A monostate cell is the decoder's null; any other alternative must read as non-null.
            QCOMPARE(ds.isNull(row, col), std::holds_alternative<std::monostate>(cell));
            // Integer cells are compared by column type. Dates, times and date-times are held as
            // millisecond counts and compared after conversion; other integers are compared
            // directly.
            const ColumnType type = t.columns[c].type;
            if (const auto *s = std::get_if<std::u16string>(&cell))
                QCOMPARE(ds.textValue(row, col), QString::fromStdU16String(*s));
            else if (const auto *d = std::get_if<double>(&cell))
                QCOMPARE(ds.realValue(row, col), *d);
            else if (const auto *i = std::get_if<std::int64_t>(&cell); i && type == ColumnType::Date)
                QCOMPARE(ds.value(row, col).toDate(), data::dateFromMsecs(*i));
            else if (i && type == ColumnType::Time)
                QCOMPARE(ds.value(row, col).toTime(), data::timeOfMsecs(*i));
            else if (i && type == ColumnType::DateTime)
                QCOMPARE(ds.value(row, col).toDateTime(), data::dateTimeFromMsecs(*i));
            else if (i)
                QCOMPARE(ds.value(row, col).toLongLong(), *i);
            else if (const auto *flag = std::get_if<bool>(&cell))
                QCOMPARE(ds.value(row, col).toBool(), *flag);
            else if (const auto *b = std::get_if<std::string>(&cell))
                QCOMPARE(ds.bytesValue(row, col), bytesOf(*b));
        }
    }
}

// Builds two text columns and a row number, optionally with a 64 KiB blob per row so that binary
// bytes outweigh text. Rows cover accented letters, empty strings, a surrogate pair, a lone
// surrogate and long strings. The table ends with a null row numbered 9.
Table textTable(bool withBlob)
{
    Table t;
    t.columns = {{"ADI", ColumnType::WideString, 40}, {"KOD", ColumnType::AnsiString, 20}, {"NO", ColumnType::Int32, 0}};
    if (withBlob)
        t.columns.push_back({"RESIM", ColumnType::Blob, 0});
    const std::vector<std::pair<std::u16string, std::u16string>> texts = {
        {u"Fren balatası ön ğüşıöçİ", u"ÇŞĞ-İı"},
        {u"", u""},
        {u"ayrı 😀 çift", u"STOK-1"},      // a surrogate pair: copied, not kept in place
        {std::u16string(u"yalnız \xD800 yarım"), u"x"}, // a lone surrogate: repaired by the decoder
        {std::u16string(400, u'ş'), std::u16string(200, u'Ğ')},
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::vector<Cell> row{texts[i].first, texts[i].second, std::int64_t(i)};
        if (withBlob)
            row.emplace_back(std::string(64 * 1024, char('a' + i)));
        t.rows.push_back(std::move(row));
    }
    // The final row has null text cells, and with a blob column its blob is null too.
    t.rows.push_back({std::monostate{}, std::monostate{}, std::int64_t(9)});
    if (withBlob)
        t.rows.back().emplace_back(std::monostate{});
    return t;
}

} // namespace

class TestPaket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fixtures_data();
    void fixtures();
    void textInPlace_data();
    void textInPlace();
    void badPacketKeepsData_data();
    void badPacketKeepsData();
    void changeLog_data();
    void changeLog();
    void rowsOutsideTheView();
};

void TestPaket::fixtures_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(sharedDir() + QStringLiteral("/fixtures/datapackets"));
    const QStringList files = dir.entryList({QStringLiteral("*.cds"), QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    // The fixture directory must hold exactly 40 .cds and .xml packets, so a missing or extra file
    // fails here.
    QCOMPARE(files.size(), 40);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << dir.filePath(f);
}

void TestPaket::fixtures()
{
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    data::ClientDataSet ds;
    // The decoder's own readPacket of the same bytes serves as the reference for what PaketiYukle
    // loaded.
    PaketiYukle(ds, QVariant(bytes));
    compareWithTable(ds, readPacket(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
}

void TestPaket::textInPlace_data()
{
    QTest::addColumn<bool>("withBlob");
    QTest::addColumn<bool>("packetKept");
    QTest::newRow("mostly text: kept") << false << true;
    QTest::newRow("mostly binary: text copied out") << true << false;
}

void TestPaket::textInPlace()
{
    QFETCH(bool, withBlob);
    QFETCH(bool, packetKept);
    const Table t = textTable(withBlob);
    QByteArray packet = bytesOf(writePacket(t));
    const Table decoded = readPacket(std::string_view(packet.constData(), std::size_t(packet.size())));
    // Row 3 carried a lone surrogate, which the decoder replaces with U+FFFD.
    QCOMPARE(decoded.rows[3][0], Cell(std::u16string(u"yalnız \xFFFD yarım")));

    data::ClientDataSet ds;
    PaketiYukle(ds, QVariant(packet));
    // isDetached is false while the QByteArray still shares its data with another holder. Here
    // that means the dataset kept the packet, which is expected only without blobs.
    QCOMPARE(!packet.isDetached(), packetKept);
    compareWithTable(ds, decoded);

    // An edited text lives in the dataset; the neighbours still read from where they were.
    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("ADI")).SetAsString(QStringLiteral("Değişti"));
    ds.Post();
    QCOMPARE(ds.textValue(0, 0), QStringLiteral("Değişti"));
    QCOMPARE(ds.textValue(0, 1), QStringLiteral("ÇŞĞ-İı"));
    // Row 1's empty text reads as an empty QString.
    QCOMPARE(ds.textValue(1, 0), QString());
    QVERIFY(ds.Locate(QStringLiteral("KOD"), QStringLiteral("STOK-1")));
    // RecNo counts from 0 here: STOK-1 is in the third row, which gives 2.
    QCOMPARE(ds.RecNo(), 2);

    // Reloading over it lets go of the old packet.
    PaketiYukle(ds, QVariant(bytesOf(writePacket(textTable(false)))));
    // The new load drops the dataset's share of the old packet, so packet is unshared again.
    QVERIFY(packet.isDetached());
    compareWithTable(ds, readPacket(writePacket(textTable(false))));
}

void TestPaket::badPacketKeepsData_data()
{
    QTest::addColumn<QByteArray>("bad");
    const QByteArray good = bytesOf(writePacket(textTable(false)));
    // Three corruptions of a good packet: truncated inside a row, extra bytes after the last row,
    // and wrong first four bytes.
    QTest::newRow("cut in a row") << good.left(good.size() - 30);
    QTest::newRow("bytes after the last row") << good + QByteArray("xyz");
    QTest::newRow("wrong magic") << QByteArray("\x01\x02\x03\x04") + good.mid(4);
}

void TestPaket::badPacketKeepsData()
{
    QFETCH(QByteArray, bad);
    const Table t = textTable(false);
    data::ClientDataSet ds;
    PaketiYukle(ds, QVariant(bytesOf(writePacket(t))));
    ds.Last();
    // The bad load must throw ProtocolError and leave the earlier rows, cursor and active state as
    // they were.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, PaketiYukle(ds, QVariant(bad)));
    QVERIFY(ds.Active());
    // The table has six rows (five texts plus the null row), so Last leaves RecNo at 5.
    QCOMPARE(ds.RecNo(), int(t.rows.size()) - 1);
    compareWithTable(ds, readPacket(writePacket(t)));
}

// A packet saved with a change log loads as its current view, in the view's order (the
// packets are those of the packet decoder's tests).
void TestPaket::changeLog_data()
{
    QTest::addColumn<QString>("path");
    // QFINDTESTDATA resolves the path relative to the test source as well as the working
    // directory.
    QTest::newRow("binary") << QFINDTESTDATA("../platform/datasnap/data/changelog.cds");
    QTest::newRow("xml") << QFINDTESTDATA("../platform/datasnap/data/changelog.xml");
}

void TestPaket::changeLog()
{
    QFETCH(QString, path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    data::ClientDataSet ds;
    PaketiYukle(ds, QVariant(f.readAll()));
    QStringList rows;
    for (int r = 0; r < ds.RecordCount(); ++r)
        rows << ds.value(r, 0).toString() + u' ' + ds.textValue(r, 1) + u' ' + QString::number(ds.realValue(r, 2));
    QCOMPARE(rows, QStringList({QStringLiteral("1 Balata 10.5"), QStringLiteral("2 Yag filtresi 22.5"),
                                QStringLiteral("4 Conta 40"), QStringLiteral("5 Kayis seti 50")}));
}

// Rows of other versions (deleted, originals) are read over and left out; the columns hold
// only the rows of the view.
void TestPaket::rowsOutsideTheView()
{
    Table t;
    t.columns = {{"NO", ColumnType::Int32, 0}, {"ADI", ColumnType::WideString, 20}, {"TARIH", ColumnType::DateTime, 0}};
    // Ten rows. NO is r. ADI is null on rows 0, 4 and 8 and otherwise a 7-unit text (six letters
    // and the space, plus one letter). TARIH is r days plus r seconds past day 738000.
    for (int r = 0; r < 10; ++r)
        t.rows.push_back({std::int64_t(r), r % 4 == 0 ? Cell() : Cell(u"satır " + std::u16string(1, char16_t(u'a' + r))),
                          std::int64_t(r) * kMsPerDay + 1000 * r + kMsPerDay * 738000});
    std::string packet = writePacket(t);
    // each row: status, a flag byte, 4 bytes, 1 + 2 × text units (when not null), 8 bytes
    std::size_t at = std::uint8_t(packet[22]) | (std::uint8_t(packet[23]) << 8);
    const std::set<int> others = {0, 2, 3, 5, 6, 9};
    for (int r = 0; r < 10; ++r) {
        // Rows 0, 2 and 6 get status 0x02 and rows 3, 5 and 9 get 0x01, leaving rows 1, 4, 7 and 8
        // in the view.
        if (others.count(r))
            packet[at] = char(r % 2 == 0 ? 0x02 : 0x01); // deleted, original
        // A row is 14 bytes with a null name and 29 bytes with a 7-unit name (1 + 2 × 7 more).
        at += 1 + 1 + 4 + (r % 4 == 0 ? 0 : 1 + 2 * 7) + 8;
    }
    // The walk must end exactly at the end of the packet, which confirms the row layout assumed
    // above.
    QCOMPARE(at, packet.size());
    const Table view = readPacket(packet);
    QCOMPARE(view.rows.size(), std::size_t(4));
    // Row 1 is the first row left in the view.
    QCOMPARE(view.rows[0][0], Cell(std::int64_t(1)));
    data::ClientDataSet ds;
    PaketiYukle(ds, QVariant(bytesOf(packet)));
    compareWithTable(ds, view);
}

QTEST_GUILESS_MAIN(TestPaket)
#include "tst_paket.moc"

