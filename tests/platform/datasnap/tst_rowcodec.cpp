/*
 * Tests the dsnap row codec at the level of single fields. RowWriter, encodeValue and writeField
 * produce bytes that are compared, as uppercase hex, with expected strings. RowReader and the
 * decode functions then read those bytes back to the original value. Further cases cover skipping
 * mixed fields, conversion to a declared type, splitting large values, variant blobs, JSON text,
 * invalid UTF-16 and malformed input, which must raise ProtocolError. The helper only() makes each
 * encoding count as exactly one field.
 */
#include "platform/datasnap/datetime.h"
#include "platform/datasnap/dbxtypes.h"
#include "platform/datasnap/error.h"
#include "platform/datasnap/fieldcodec.h"
#include "platform/datasnap/json.h"
#include "platform/datasnap/readercodec.h"
#include "platform/datasnap/row.h"
#include "platform/datasnap/variant.h"

#include <QtTest>

#include <cmath>
#include <cstring>

using namespace dsnap;

// Registering std::string lets malformedFields_data store raw bytes as a std::string column for
// QFETCH.
Q_DECLARE_METATYPE(std::string)

namespace {

std::string hex(const char *text)
{
    // Only spaces are removed here, so expected literals must not contain line breaks.
    const QByteArray b = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    return std::string(b.constData(), std::size_t(b.size()));
}

// Reads one field and throws if bytes remain, so trailing data in an encoding fails the check. In
// malformedFields the whole expression is wrapped, so a throw raised here also counts as the
// expected error.
RawField only(const std::string &bytes)
{
    RowReader r(bytes);
    const RawField f = r.next();
    if (!r.atEnd())
        throw ProtocolError("more than one field");
    return f;
}

qint64 ms(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0, int msec = 0)
{
    // Day count times kMsPerDay plus the time of day. For example, 13:45:30.250 adds 49,530,250.
    return daysFromCivil(y, m, d) * kMsPerDay + ((hh * 60 + mi) * 60 + ss) * 1000LL + msec;
}

} // namespace

// Each X_data slot feeds rows to slot X through QFETCH.
class TestRowCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void integers_data();
    void integers();
    void reals_data();
    void reals();
    void strings_data();
    void strings();
    void timestamps_data();
    void timestamps();
    void fieldSkipping();
    void declaredTypes_data();
    void declaredTypes();
    void partialValues();
    void variants();
    void jsonBlocks_data();
    void jsonBlocks();
    void invalidText();
    void malformedFields_data();
    void malformedFields();
};

void TestRowCodec::integers_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("bytes");
    // Values straddle the points where a wider encoding is expected: 255/256, 65536, the 32-bit
    // limits and the 64-bit limits. Each hex literal also serves as its row tag.
    const struct { qint64 v; const char *b; } rows[] = {
        {0, "60"}, {42, "612A"}, {255, "61FF"}, {256, "620100"}, {300, "62012C"}, {-1, "2101"}, {-300, "22012C"},
        {65536, "63010000"}, {2147483647, "647FFFFFFF"}, {-2147483647LL - 1, "2480000000"},
        {5000000000LL, "65012A05F200"}, {9223372036854775807LL, "687FFFFFFFFFFFFFFF"},
        {-9223372036854775807LL - 1, "288000000000000000"}};
    for (const auto &r : rows)
        QTest::newRow(r.b) << r.v << QString::fromLatin1(r.b);
}

void TestRowCodec::integers()
{
    QFETCH(qint64, value);
    QFETCH(QString, bytes);
    std::string row;
    RowWriter(row).integer(value);
    // The written bytes are upper-cased hex, so they match the table text.
    QCOMPARE(QByteArray::fromStdString(row).toHex().toUpper(), bytes.toLatin1());
    // Decoding the single field must give back the exact value.
    QCOMPARE(decodeInteger(only(row)), value);
}

void TestRowCodec::reals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("0.0") << 0.0 << false << "60";
    // -0.0 has its own expected bytes, distinct from 0.0.
    QTest::newRow("-0.0") << -0.0 << false << "2180";
    QTest::newRow("1.5") << 1.5 << false << "623FF8";
    QTest::newRow("12.5") << 12.5 << false << "624029";
    QTest::newRow("100.0") << 100.0 << false << "624059";
    QTest::newRow("-0.5") << -0.5 << false << "22BFE0";
    QTest::newRow("-2.25") << -2.25 << false << "22C002";
    QTest::newRow("0.1") << 0.1 << false << "683FB999999999999A";
    QTest::newRow("1e20") << 1e20 << false << "684415AF1D78B58C40";
    QTest::newRow("single 1.5") << 1.5 << true << "623FC0";
    QTest::newRow("single -1.0") << -1.0 << true << "22BF80";
    // double(0.1f) is the exact value a float can hold. A plain 0.1 would not survive the float
    // round trip unchanged.
    QTest::newRow("single 0.1") << double(0.1f) << true << "643DCCCCCD";
}

void TestRowCodec::reals()
{
    QFETCH(double, value);
    QFETCH(bool, single);
    QFETCH(QString, bytes);
    std::string row;
    if (single)
        RowWriter(row).single(float(value));
    else
        RowWriter(row).real(value);
    QCOMPARE(QByteArray::fromStdString(row).toHex().toUpper(), bytes.toLatin1());
    const double back = single ? double(decodeSingle(only(row))) : decodeDouble(only(row));
    // Signs are compared separately because QCOMPARE treats 0.0 and -0.0 as equal.
    QCOMPARE(std::signbit(back), std::signbit(value));
    QCOMPARE(back, value);
}

void TestRowCodec::strings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("bytes");
    // A null QString encodes as the empty string.
    QTest::newRow("empty") << QString() << "20";
    QTest::newRow("abc") << "abc" << "23616263";
    QTest::newRow("José") << QString::fromUtf8("José") << "244A6F73E9";
    QTest::newRow("a€b") << QString::fromUtf8("a€b") << "2661FF20AC0062";
    QTest::newRow("ÿ") << QString::fromUtf8("ÿ") << "23FF00FF";
    QTest::newRow("Turkish") << QString::fromUtf8("ğüşıöçİ")
                             << "2FFF011F00FC015F013100F600E70130";
    // Rows of 31 and 32 characters expect headers of different shapes.
    QTest::newRow("31 x") << QString(31, u'x') << QString::fromLatin1("3F" + QByteArray(31, 'x').toHex().toUpper());
    QTest::newRow("32 x") << QString(32, u'x') << QString::fromLatin1("100020" + QByteArray(32, 'x').toHex().toUpper());
    // One character outside the BMP becomes two UTF-16 units.
    QTest::newRow("surrogate pair") << QString::fromUtf8("\U0001F600") << "25FFD83DDE00";
}

void TestRowCodec::strings()
{
    QFETCH(QString, text);
    QFETCH(QString, bytes);
    const std::u16string u = text.toStdU16String();
    std::string row;
    RowWriter w(row);
    // Sub-type 0 is used for plain wide text.
    encodeValue(w, dbx::WideString, 0, Value(u));
    QCOMPARE(QByteArray::fromStdString(row).toHex().toUpper(), bytes.toLatin1());
    QVERIFY(decodeValue(dbx::WideString, 0, only(row)) == Value(u));
}

void TestRowCodec::timestamps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("with ms") << int(dbx::DateTime) << ms(2024, 3, 15, 13, 45, 30, 250) << "2B66018E425C50900EE6B280";
    QTest::newRow("whole second") << int(dbx::DateTime) << ms(2024, 3, 15, 13, 45, 30) << "2766018E425C5090";
    QTest::newRow("before 1970") << int(dbx::TimeStamp) << ms(1965, 7, 1) << "262521177D2C00";
    QTest::newRow("date") << int(dbx::Date) << ms(2024, 3, 15) << "630FD06F";
    QTest::newRow("time") << int(dbx::Time) << qint64(49530250) << "6402F3C58A";
}

void TestRowCodec::timestamps()
{
    QFETCH(int, type);
    QFETCH(qint64, msecs);
    QFETCH(QString, bytes);
    // Time carries a plain count of milliseconds since midnight: 49530250 is 13:45:30.250. Every
    // other type carries a TimeStamp.
    const Value v = type == dbx::Time ? Value(std::int64_t(msecs)) : Value(TimeStamp{msecs});
    std::string row;
    RowWriter w(row);
    encodeValue(w, type, 0, v);
    QCOMPARE(QByteArray::fromStdString(row).toHex().toUpper(), bytes.toLatin1());
    QVERIFY(decodeValue(type, 0, only(row)) == v);
    // A TDateTime double is converted to the declared type.
    if (type != dbx::Time) {
        std::string viaDouble;
        RowWriter w2(viaDouble);
        // A TDateTime double built from the same milliseconds must encode to identical bytes once
        // converted to the declared type.
        encodeValue(w2, type, 0, Value(tDateTimeFromMsecs(msecs)));
        QCOMPARE(viaDouble, row);
    }
}

void TestRowCodec::fieldSkipping()
{
    // NULL, tiny, big, JSON, callback, legacy blob, legacy reference, then an integer.
    const std::string row = hex("C0 23616263 1000026162 4000000002 7B7D 02 0800001000 0C0000100022 6162 612A");
    RowReader r(row);
    // Skipping the seven fields listed above must land exactly on the final integer, 42.
    r.skip(7);
    QCOMPARE(decodeInteger(r.next()), 42);
    QVERIFY(r.atEnd());
    RowReader again(row);
    // After five fields the reader stands on the legacy blob, which reports itself partial and
    // carries its declared length in legacyLength.
    again.skip(5);
    const RawField legacy = again.next();
    QVERIFY(legacy.isPartial());
    QCOMPARE(legacy.legacyLength, 0x1000u);
}

void TestRowCodec::declaredTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sub");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("readBack");
    // Columns are the declared type, the sub-type, the given value, the expected bytes and the
    // value expected on reading back. For example, integer 7 written to a Double column reads back
    // as the double 7.
    QTest::newRow("int for double") << int(dbx::Double) << 0 << "i:7" << "62401C" << "d:7";
    QTest::newRow("double for int") << int(dbx::Int32) << 0 << "d:7" << "6107" << "i:7";
    // Currency and Bcd values are written as text, as the expected bytes show.
    QTest::newRow("currency as text") << int(dbx::Currency) << 0 << "d:-0.75" << "252D302E3735" << "d:-0.75";
    QTest::newRow("bcd as text") << int(dbx::Bcd) << 0 << "d:100" << "23313030" << "d:100";
    QTest::newRow("boolean true") << int(dbx::Boolean) << 0 << "b:1" << "60" << "b:1";
    QTest::newRow("boolean false") << int(dbx::Boolean) << 0 << "b:0" << "20" << "b:0";
    // A BinaryBlob with the UserObject sub-type carries the Stream as raw bytes.
    QTest::newRow("stream") << int(dbx::BinaryBlob) << int(dbx::UserObject) << "s:hello world"
                            << "10000B68656C6C6F20776F726C64" << "s:hello world";
    QTest::newRow("empty stream") << int(dbx::BinaryBlob) << int(dbx::UserObject) << "s:" << "20" << "s:";
    QTest::newRow("ansi string") << int(dbx::AnsiString) << 0 << "t:abc" << "23616263" << "t:abc";
    QTest::newRow("ansi Turkish") << int(dbx::AnsiString) << 0 << "t:ğ" << "23FF011F" << "t:ğ";
}

// The first character picks the Value alternative, and the text after the two-character prefix is
// the payload. 'b' is true only for "1"; any other letter, such as 't', gives UTF-16 text.
static Value parseGiven(const QString &g)
{
    const QString body = g.mid(2);
    switch (g.at(0).toLatin1()) {
    case 'i': return std::int64_t(body.toLongLong());
    case 'd': return body.toDouble();
    case 'b': return body == "1";
    case 's': return Stream{body.toStdString()};
    default: return body.toStdU16String();
    }
}

void TestRowCodec::declaredTypes()
{
    QFETCH(int, type);
    QFETCH(int, sub);
    QFETCH(QString, given);
    QFETCH(QString, bytes);
    QFETCH(QString, readBack);
    std::string row;
    // The 30000 limit leaves room for every row here, so nothing is returned for a second chunk.
    const std::string rest = writeField(row, type, sub, parseGiven(given), 30000);
    QVERIFY(rest.empty());
    QCOMPARE(QByteArray::fromStdString(row).toHex().toUpper(), bytes.toLatin1());
    QVERIFY(decodeValue(type, sub, only(row)) == parseGiven(readBack));
}

void TestRowCodec::partialValues()
{
    // A value beyond the inline room is split: a continued header, the first bytes, the rest aside.
    const std::u16string text = u"ğ" + std::u16string(40000, u'x');
    std::string row;
    // The field keeps the first 1024 bytes of the encoding, and writeField returns the remainder.
    const std::string rest = writeField(row, dbx::WideString, 0, Value(text), 1024);
    const RawField f = only(row);
    QVERIFY(f.isPartial());
    QCOMPARE(f.size, std::size_t(1024));
    // The inline bytes followed by the remainder must equal the whole-string encoding, so the
    // split is a plain prefix cut.
    QCOMPARE(std::string(f.view()) + rest, encodeRowString(text));
    // decodeChunked reads the reassembled bytes as one value.
    QVERIFY(decodeChunked(dbx::WideString, 0, std::string(f.view()) + rest) == Value(text));
    // A value that fits stays whole, even above 31 bytes.
    std::string small;
    // 100 units fit within 1024 bytes, so the value stays whole.
    QVERIFY(writeField(small, dbx::WideString, 0, Value(std::u16string(100, u'a')), 1024).empty());
    QVERIFY(!only(small).isPartial());
    // A partial field cannot be decoded on its own.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeValue(dbx::WideString, 0, f));
}

void TestRowCodec::variants()
{
    const std::string packet(1234, 'p');
    // Wraps a 1234-byte packet; only the first nine bytes of the result are checked against the
    // expected header.
    const std::string content = encodeVariantBytes(packet);
    QCOMPARE(QByteArray::fromStdString(content.substr(0, 9)).toHex().toUpper(), QByteArray("03D204000000000000"));
    // Bytes after the variant content are ignored, and the packet comes back intact.
    QVERIFY(decodeVariant(content + "trailing") == Value(Packet{packet}));
    QCOMPARE(encodeVariantScalar(std::int64_t(42)), hex("02030000002A000000"));
    QCOMPARE(encodeVariantScalar(std::u16string(u"Hi")), hex("020800000002000000480069 00"));
    QVERIFY(decodeVariant(hex("020800000002000000480069 00")) == Value(std::u16string(u"Hi")));
    QVERIFY(decodeVariant(hex("0203000000 2A000000")) == Value(std::int64_t(42)));
    QVERIFY(decodeVariant(hex("020B000000FFFF")) == Value(true));
    QVERIFY(decodeVariant(hex("0201000000")) == Value(std::monostate{}));
    // A bad length, a lone byte, and a string whose length runs past the data must each be
    // refused.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeVariant(hex("03FFFFFFFF00000000")));
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeVariant(hex("01")));
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeVariant(hex("0208000000FFFFFF7F41")));
}

void TestRowCodec::jsonBlocks_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("written");
    // Numbers are rewritten on output: 2.0 becomes 2, exponents use 'E', and 123456789012345678.0
    // keeps 15 significant digits.
    QTest::newRow("floats") << "[12.5,2.0,1e20,1.5e-5,0.0001,-0.1,45366.5732638889,123456789012345678.0]"
                            << "[12.5,2,1E20,1.5E-5,0.0001,-0.1,45366.5732638889,1.23456789012346E17]";
    QTest::newRow("escapes") << R"({"a/b":"Jos\u00e9 \"q\" \\ \n ğ 😀"})"
                             << R"({"a\/b":"Jos\u00E9 \"q\" \\ \n \u011F \uD83D\uDE00"})";
    QTest::newRow("nesting") << R"({"type":"U.T","id":1,"fields":{"FX":[],"FY":null,"FZ":[true,false]}})"
                             << R"({"type":"U.T","id":1,"fields":{"FX":[],"FY":null,"FZ":[true,false]}})";
}

void TestRowCodec::jsonBlocks()
{
    QFETCH(QString, json);
    QFETCH(QString, written);
    const Json j = parseJson(json.toStdString());
    QCOMPARE(QString::fromStdString(writeJson(j)), written);
    // Parsing the written text must give the same tree as parsing the expected text, so output
    // reads back unchanged.
    QVERIFY(parseJson(writeJson(j)) == parseJson(written.toStdString()));
}

void TestRowCodec::invalidText()
{
    // Lone surrogates (in rows, in framing strings) become U+FFFD; nothing is dropped.
    QVERIFY(decodeRowString(hex("FFD83D0041")) == u"\uFFFDA");
    QVERIFY(decodeRowString(hex("41FFDE00")) == u"A\uFFFD");
    // A reader column of a type a table cannot hold is refused.
    ColumnDesc nested;
    nested.name = "N";
    nested.dataType = dbx::Table;
    // The RowDecoder constructor rejects a nested-table column and an unknown type code such as
    // 99.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, RowDecoder({nested}));
    nested.dataType = 99;
    QVERIFY_THROWS_EXCEPTION(ProtocolError, RowDecoder({nested}));
}

void TestRowCodec::malformedFields_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<std::string>("bytes");
    // Each row must make the decode throw ProtocolError, whether the error comes from only() or
    // from decodeValue.
    QTest::newRow("truncated tiny") << int(dbx::Int32) << hex("6401");
    QTest::newRow("truncated big") << int(dbx::WideString) << hex("10FFFF41");
    QTest::newRow("2 GB JSON") << int(dbx::JsonValue) << hex("407FFFFFFF7B7D");
    QTest::newRow("corrupt header") << int(dbx::Int32) << hex("01");
    QTest::newRow("null-terminated legacy") << int(dbx::WideString) << hex("00");
    QTest::newRow("integer too wide") << int(dbx::Int64) << hex("69010203040506070809");
    QTest::newRow("odd UTF-16 tail") << int(dbx::WideString) << hex("22FF00");
    QTest::newRow("bad date") << int(dbx::Date) << hex("630FD060");
    QTest::newRow("bad JSON") << int(dbx::JsonValue) << hex("40000000027B5B");
    // 400 opening brackets follow the header.
    QTest::newRow("deep JSON") << int(dbx::JsonValue) << (hex("4000000190") + std::string(400, '['));
    QTest::newRow("time of day too big") << int(dbx::Time) << hex("640FFFFFFF");
    // An empty row has no field to read at all.
    QTest::newRow("empty row") << int(dbx::Int32) << std::string();
}

void TestRowCodec::malformedFields()
{
    QFETCH(int, type);
    QFETCH(std::string, bytes);
    // Sub-type 0 is used for every malformed case.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeValue(type, 0, only(bytes)));
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestRowCodec)
#include "tst_rowcodec.moc"
