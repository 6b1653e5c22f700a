/*
 * Tests the dsnap data-packet reader and writers in both the binary and the XML form. A hand-built
 * binary packet is checked for column metadata and decoded cells, and its XML text must read to an
 * equal Table. Each fixture pair under the shared directory must read alike in both forms and
 * through the column builder, and must survive being written and read again. A change-log file
 * must read as its resulting view of rows, and a synthetic table covers every column type at
 * boundary values. Corrupted inputs must each raise ProtocolError with a message.
 */
#include "platform/datasnap/datetime.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/packet.h"

#include "fuzz/packetroundtrip.h"

#include <QtTest>

#include <cmath>
#include <set>

using namespace dsnap;

namespace {

// The fixture root comes from the environment variable when it is set; otherwise it is the
// relative "../shared", resolved against the working directory the test runs in.
QString sharedDir() { return qEnvironmentVariable("KOLVEX_SHARED", QStringLiteral("../shared")); }

std::string readFile(const QString &path)
{
    QFile f(path);
    // qFatal ends the whole test run, not just the current data row.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    const QByteArray b = f.readAll();
    // The explicit size keeps embedded zero bytes of binary packets; building from the pointer
    // alone would stop at the first zero.
    return std::string(b.constData(), std::size_t(b.size()));
}

std::string hex(const char *text)
{
    std::string out;
    // Spaces and newlines are removed before decoding, so literals can be laid out in readable
    // groups.
    const QByteArray b = QByteArray::fromHex(QByteArray(text).replace(' ', "").replace('\n', ""));
    out.assign(b.constData(), std::size_t(b.size()));
    return out;
}

// Milliseconds counted from daysFromCivil's day zero, plus the time of day. For example,
// 10:30:00.250 adds ((10*60+30)*60+0)*1000+250 = 37,800,250. The 1000LL makes that product 64-bit.
std::int64_t ms(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0, int msec = 0)
{
    return daysFromCivil(y, m, d) * kMsPerDay + ((hh * 60 + mi) * 60 + ss) * 1000LL + msec;
}

// The constructed provider-style packet of the format notes (297 bytes).
const char *kProviderPacket =
    "96 19 E0 BD 01 00 00 00 18 00 00 00 08 00 02 00 00 00 03 00 00 00 DF 00 02 49 44 04 00 01 00 04"
    "00 00 00 04 4E 41 4D 45 01 00 49 00 00 00 01 00 05 57 49 44 54 48 04 00 01 00 14 00 00 00 05 57"
    "4E 41 4D 45 01 00 4A 00 00 00 01 00 05 57 49 44 54 48 04 00 01 00 28 00 00 00 05 50 52 49 43 45"
    "08 00 04 00 00 00 01 00 07 53 55 42 54 59 50 45 02 00 49 00 06 00 4D 6F 6E 65 79 00 04 42 44 41"
    "59 04 00 06 00 00 00 00 00 05 53 54 41 4D 50 08 00 08 00 00 00 00 00 06 41 43 54 49 56 45 02 00"
    "03 00 00 00 00 00 05 4E 4F 54 45 53 04 00 4B 00 00 00 01 00 07 53 55 42 54 59 50 45 02 00 49 00"
    "05 00 54 65 78 74 00 01 00 0B 50 52 49 4D 41 52 59 5F 4B 45 59 02 00 82 00 01 00 00 00 01 00 00"
    "00 00 01 00 00 00 05 41 6C 69 63 65 06 5A 00 6F 00 EB 00 00 00 00 00 00 00 29 40 4C 16 0B 00 00"
    "9D 7C FF 11 08 CD 42 01 00 02 00 00 00 48 69 00 04 41 02 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 18 DF 10 08 CD 42 00 00";

} // namespace

// QtTest runs each private slot as a test. A slot named X_data supplies rows, and slot X then runs
// once per row, reading each row with QFETCH.
class TestPacket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void providerPacket();
    void fixtures_data();
    void fixtures();
    void changeLog_data();
    void changeLog();
    void roundTrip();
    void malformed_data();
    void malformed();
};

void TestPacket::providerPacket()
{
    // The size is checked first, so a mistyped literal fails here and not deep inside the parser.
    const std::string bin = hex(kProviderPacket);
    QCOMPARE(bin.size(), std::size_t(297));
    const Table t = readPacket(bin);
    QCOMPARE(t.columns.size(), std::size_t(8));
    QCOMPARE(t.columns[0].name, std::string("ID"));
    QVERIFY(t.columns[0].required);
    QCOMPARE(t.columns[1].type, ColumnType::AnsiString);
    QCOMPARE(t.columns[1].size, 20);
    QCOMPARE(t.columns[2].type, ColumnType::WideString);
    // The XML form below gives WIDTH 40 for this column, while the binary form reads as size 20.
    QCOMPARE(t.columns[2].size, 20);
    QCOMPARE(t.columns[3].type, ColumnType::Currency);
    QCOMPARE(t.columns[7].type, ColumnType::Memo);
    // Absent values are std::monostate, which is distinct from an empty string. In row 2, WNAME is
    // u"" because the XML gives WNAME="", while NAME, BDAY and NOTES are monostate because their
    // attributes are left out.
    const std::vector<Cell> row1{std::int64_t(1), u"Alice", u"Zo\u00EB", 12.5, ms(1990, 5, 17),
                                 ms(2024, 1, 15, 10, 30, 0, 250), true, u"Hi"};
    const std::vector<Cell> row2{std::int64_t(2), std::monostate{}, u"", 0.0, std::monostate{}, ms(2024, 1, 15), false,
                                 std::monostate{}};
    QCOMPARE(t.rows.size(), std::size_t(2));
    QVERIFY(t.rows[0] == row1);
    QVERIFY(t.rows[1] == row2);

    // The XML form of the same packet reads to the same table.
    const std::string xml =
        "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\" required=\"true\"/><FIELD attrname=\"NAME\" fieldtype=\"string\" WIDTH=\"20\"/>"
        "<FIELD attrname=\"WNAME\" fieldtype=\"string.uni\" WIDTH=\"40\"/><FIELD attrname=\"PRICE\" fieldtype=\"r8\" SUBTYPE=\"Money\"/>"
        "<FIELD attrname=\"BDAY\" fieldtype=\"date\"/><FIELD attrname=\"STAMP\" fieldtype=\"dateTime\"/>"
        "<FIELD attrname=\"ACTIVE\" fieldtype=\"boolean\"/><FIELD attrname=\"NOTES\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
        "</FIELDS><PARAMS PRIMARY_KEY=\"1\"/></METADATA><ROWDATA>"
        "<ROW ID=\"1\" NAME=\"Alice\" WNAME=\"Zo&#235;\" PRICE=\"12.5\" BDAY=\"19900517\" STAMP=\"20240115T10:30:00250\" ACTIVE=\"TRUE\" NOTES=\"Hi\"/>"
        "<ROW ID=\"2\" WNAME=\"\" PRICE=\"0\" STAMP=\"20240115\" ACTIVE=\"FALSE\"/>"
        "</ROWDATA></DATAPACKET>";
    // Equality requires the XML reader to map this text to the same cells: the whitespace before
    // the root, the &#235; entity, the compact date "19900517", the date-time with milliseconds
    // appended, TRUE/FALSE, and bin.hex with SUBTYPE Text for the memo.
    QVERIFY(readPacket(xml) == t);
}

void TestPacket::fixtures_data()
{
    QTest::addColumn<QString>("name");
    // Files are listed by name, so rows come in a stable order; the count of exactly 20 makes a
    // missing or extra fixture fail here.
    const QDir dir(sharedDir() + QStringLiteral("/fixtures/datapackets"));
    const QStringList files = dir.entryList({QStringLiteral("*.cds")}, QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 20);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << QFileInfo(f).completeBaseName();
}

void TestPacket::fixtures()
{
    QFETCH(QString, name);
    const QString base = sharedDir() + QStringLiteral("/fixtures/datapackets/") + name;
    const std::string bin = readFile(base + QStringLiteral(".cds"));
    const std::string xml = readFile(base + QStringLiteral(".xml"));
    // detectPacket must classify each form from its content alone.
    QCOMPARE(detectPacket(bin), PacketForm::Binary);
    QCOMPARE(detectPacket(xml), PacketForm::Xml);
    const Table fromBin = readPacket(bin);
    const Table fromXml = readPacket(xml);
    QVERIFY(!fromBin.rows.empty());
    QCOMPARE(fromXml.columns.size(), fromBin.columns.size());
    for (std::size_t c = 0; c < fromBin.columns.size(); ++c) {
        // Copies are taken because the binary name is rewritten before the comparison.
        Column x = fromXml.columns[c];
        Column b = fromBin.columns[c];
        // An older producer rewrote '/' in attribute names without keeping the original.
        std::replace(b.name.begin(), b.name.end(), '/', '_');
        QCOMPARE(x, b);
    }
    // The XML twin of biolife was edited by hand: one category and trailing blanks in seven notes.
    const std::set<std::pair<std::size_t, std::string>> edited = name == QLatin1String("biolife")
        ? std::set<std::pair<std::size_t, std::string>>{{0, "Category"}, {0, "Notes"}, {1, "Notes"}, {2, "Notes"},
                                                        {3, "Notes"}, {4, "Notes"}, {5, "Notes"}, {6, "Notes"}}
        : std::set<std::pair<std::size_t, std::string>>{};
    QCOMPARE(fromXml.rows.size(), fromBin.rows.size());
    for (std::size_t r = 0; r < fromBin.rows.size(); ++r)
        for (std::size_t c = 0; c < fromBin.columns.size(); ++c) {
            const Cell &b = fromBin.rows[r][c];
            const Cell &x = fromXml.rows[r][c];
            // Listed cells are expected to differ, so the check is inverted for them. The set keys
            // on the row index and the column name.
            if (edited.count({r, fromBin.columns[c].name})) {
                QVERIFY(!(b == x));
                continue;
            }
            if (std::holds_alternative<double>(b) && std::holds_alternative<double>(x)) {
                // XML carries 16 significant digits at most.
                const double db = std::get<double>(b), dx = std::get<double>(x);
                // The tolerance is relative for magnitudes of 1 and above and absolute below 1.
                // For example, db = 12345.6 allows about 1.2e-10, while db = 0.3 allows 1e-14.
                QVERIFY2(std::fabs(db - dx) <= 1e-14 * std::max(1.0, std::fabs(db)),
                         qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(QString::fromStdString(fromBin.columns[c].name))));
                continue;
            }
            // Every other cell must match exactly, including which alternative the Cell holds.
            QVERIFY2(b == x, qPrintable(QStringLiteral("row %1 column %2").arg(r).arg(QString::fromStdString(fromBin.columns[c].name))));
        }
    // Whole columns written in place (text as spans, the rest one by one) give the same table.
    ColumnTableBuilder columns(PacketOptions{}.codePage);
    decodeBinaryPacket(bin, columns);
    QVERIFY(sameTable(columns.take(), fromBin));
    // Our writers keep everything the readers found.
    QVERIFY(readPacket(writePacket(fromBin)) == fromBin);
    QVERIFY(readPacket(writeXmlPacket(fromBin)) == fromBin);
}

// data/changelog.{cds,xml}: records 1 to 4 as loaded; then 3 deleted, 5 inserted, 2 changed
// (record 6), and the inserted 5 changed (record 7). The binary form flags the values a change
// left alone as "not changed"; the XML form repeats them.
void TestPacket::changeLog_data()
{
    QTest::addColumn<QString>("file");
    // QFINDTESTDATA locates the file relative to the test's source or build directory, not the
    // shared fixture root.
    QTest::newRow("binary") << QFINDTESTDATA("data/changelog.cds");
    QTest::newRow("xml") << QFINDTESTDATA("data/changelog.xml");
}

void TestPacket::changeLog()
{
    QFETCH(QString, file);
    const Table t = readPacket(readFile(file));
    // The expected view keeps the original order: record 3 is gone, record 2 sits in its place
    // with its change applied, and the inserted record comes last in its later state.
    const std::vector<std::vector<Cell>> view{
        {std::int64_t(1), u"Balata", 10.5},
        {std::int64_t(2), u"Yag filtresi", 22.5},
        {std::int64_t(4), u"Conta", 40.0},
        {std::int64_t(5), u"Kayis seti", 50.0},
    };
    QCOMPARE(t.rows.size(), view.size());
    for (std::size_t r = 0; r < view.size(); ++r)
        QVERIFY2(t.rows[r] == view[r], qPrintable(QStringLiteral("row %1").arg(r)));
    // Written again, the view is a plain packet of its own.
    QVERIFY(readPacket(writePacket(t)) == t);
}

void TestPacket::roundTrip()
{
    // Builds a table with one column of each ColumnType. Column initialisers give the name, type,
    // size and required flag.
    Table t;
    // S is declared 4 wide but receives a longer value, and the writer must widen it. The last
    // name is longer than 31 bytes in UTF-8.
    t.columns = {{"I", ColumnType::Int32, 0, true}, {"S", ColumnType::AnsiString, 4}, {"W", ColumnType::WideString, 200},
                 {"L", ColumnType::Int64}, {"B", ColumnType::Boolean}, {"D", ColumnType::Date}, {"T", ColumnType::Time},
                 {"DT", ColumnType::DateTime}, {"C", ColumnType::Currency}, {"N", ColumnType::Bcd},
                 {"M", ColumnType::Memo}, {"WM", ColumnType::WideMemo}, {"G", ColumnType::Graphic},
                 {"Uzun bir sütun adı olan kolon (otuz bir baytı geçer)", ColumnType::Int16}};
    // Values sit at the edges of their types: the Int32 minimum, the Int64 maximum, 0001-01-01,
    // 86399999 (23:59:59.999, the last millisecond of a day), the last millisecond of 9999, a
    // character outside the BMP, bytes with NUL and 0xFF, and the Int16 minimum.
    t.rows.push_back({std::int64_t(-2147483647 - 1), u"ğüşıöçİ uzun", std::u16string(200, u'\u20AC'),
                      std::int64_t(9223372036854775807LL), true, ms(1, 1, 1), std::int64_t(86399999),
                      ms(9999, 12, 31, 23, 59, 59, 999), -0.125, -12345.6789, u"Şirket notu\r\nikinci satır",
                      u"Ünicode \U0001F600", std::string("\x00\xFF\x10", 3), std::int64_t(-32768)});
    // A row of default-constructed cells, one per column.
    t.rows.push_back(std::vector<Cell>(t.columns.size()));
    // Zero and empty values, with dates on and just before 1899-12-30, the day TDateTime counts
    // from.
    t.rows.push_back({std::int64_t(0), u"", u"", std::int64_t(0), false, ms(1899, 12, 29), std::int64_t(0),
                      ms(1899, 12, 30), 0.0, 0.0, u"", u"", std::string(), std::int64_t(32767)});
    const Table back = readPacket(writePacket(t));
    QCOMPARE(back.columns.size(), t.columns.size());
    QCOMPARE(back.columns[13].name, t.columns[13].name); // kept through FIELDNAME
    QVERIFY(back.columns[1].size >= 12);                 // widened to the longest value
    QVERIFY(back.rows == t.rows);
    // Only the rows are compared for the XML path.
    QVERIFY(readPacket(writeXmlPacket(t)).rows == t.rows);
    // Writing what we read gives the same bytes again.
    QCOMPARE(writePacket(back), writePacket(t));

    Table wrong = t;
    // Text in the Int32 column must be refused at write time.
    wrong.rows[0][0] = u"not a number";
    QVERIFY_THROWS_EXCEPTION(ProtocolError, writePacket(wrong));
    Table tooBig;
    tooBig.columns = {{"X", ColumnType::Int16}};
    // 40000 is above 32767, the Int16 maximum, so writing must throw.
    tooBig.rows = {{std::int64_t(40000)}};
    QVERIFY_THROWS_EXCEPTION(ProtocolError, writePacket(tooBig));
}

void TestPacket::malformed_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Every binary case is derived from the known-good 297-byte packet.
    const std::string good = hex(kProviderPacket);
    auto b = [](const std::string &s) { return QByteArray(s.data(), qsizetype(s.size())); };
    // Each cut keeps a prefix; 296 drops only the last byte.
    for (std::size_t cut : {std::size_t(3), std::size_t(20), std::size_t(30), std::size_t(100), std::size_t(224),
                            std::size_t(296)})
        QTest::newRow(qPrintable(QStringLiteral("truncated at %1").arg(cut))) << b(good.substr(0, cut));
    std::string v = good;
    // Each variant overwrites chosen bytes of a fresh copy; the row name states the fault it
    // produces.
    v[4] = 4;
    QTest::newRow("version 4") << b(v);
    v = good;
    v[0x18] = 0;
    QTest::newRow("empty column name") << b(v);
    v = good;
    v[0x18] = char(0xFF);
    QTest::newRow("name longer than packet") << b(v);
    v = good;
    v[0x0E] = char(0xFF);
    v[0x0F] = char(0xFF);
    v[0x10] = char(0xFF);
    v[0x11] = char(0x7F);
    QTest::newRow("absurd row count") << b(v);
    v = good;
    v[0x10C] = char(0xFF);
    v[0x10D] = char(0xFF);
    v[0x10E] = char(0xFF);
    v[0x10F] = char(0x7F);
    QTest::newRow("2 GB memo") << b(v);
    v = good;
    v[0x1E] = 0x3F;
    // One extra byte is appended, so the changed type code is followed by data.
    QTest::newRow("unknown type code with nested flag") << b(v + "x");
    // A valid packet followed by one stray byte must be refused, so the reader cannot stop early
    // and report success.
    QTest::newRow("trailing bytes") << b(good + "x");
    QTest::newRow("not a packet") << QByteArray("hello");
    QTest::newRow("xml without packet") << QByteArray("<?xml version=\"1.0\"?><FOO/>");
    QTest::newRow("xml unknown type")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"zz\"/></FIELDS></METADATA></DATAPACKET>");
    QTest::newRow("xml unterminated")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4");
    QTest::newRow("xml bad number")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROW A=\"99999999999999999999999\"/></ROWDATA></DATAPACKET>");
    QTest::newRow("xml bad entity")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"string\"/></FIELDS></METADATA>"
                      "<ROWDATA><ROW A=\"&#99999999999;\"/></ROWDATA></DATAPACKET>");
    QTest::newRow("xml name with NUL")
        << QByteArray("<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A&#0;B\" fieldtype=\"i4\"/></FIELDS></METADATA></DATAPACKET>");
    QTest::newRow("xml mismatched tags") << QByteArray("<DATAPACKET><METADATA></ROWDATA></DATAPACKET>");
    // 100000 nested, unclosed elements must also end in ProtocolError.
    QTest::newRow("xml deep nesting") << QByteArray("<DATAPACKET>") + QByteArray(100000, 'x').replace("x", "<a>");
}

void TestPacket::malformed()
{
    QFETCH(QByteArray, bytes);
    try {
        // Returning normally fails the row. Only ProtocolError is caught, so any other exception
        // escapes and fails the test.
        readPacket(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QFAIL("no error");
    } catch (const ProtocolError &e) {
        // The message must carry more than ten characters of detail.
        QVERIFY(std::string(e.what()).size() > 10);
    }
}

// This supplies main without a GUI application. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestPacket)
#include "tst_packet.moc"
