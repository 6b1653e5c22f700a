/*
 * Tests ClientDataSet in two ways: editing one record at a time through the cursor
 * (Append/Post/Edit/Cancel/Delete, navigation, Locate), and bulk filling through the loader
 * returned by beginLoad. It also tests DataSetModel, the Qt item model that follows a dataset. The
 * helpers build a four-field parts schema and fill it either field by field or through the loader;
 * loadList points text values into one shared UTF-16 buffer instead of copying them. The Turkish
 * default locale set in initTestCase is what every formatted-text expectation depends on. The
 * tests cover display formats, loading into prescribed columns, model signals under nested
 * DisableControls, memory release, and null flags across deletes.
 */
#include "platform/dataset/clientdataset.h"
#include "platform/dataset/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

using namespace data;

namespace {

void defineParts(ClientDataSet &ds)
{
    // FieldDefs hands back a reference that is overwritten as a whole; CreateDataSet then builds
    // an empty dataset from these four definitions.
    ds.FieldDefs() = {
        {QStringLiteral("STOKNO"), FieldType::Int32, 0, false},
        {QStringLiteral("ADI"), FieldType::WideString, 40, false},
        {QStringLiteral("FIYAT"), FieldType::Currency, 0, false},
        {QStringLiteral("MIKTAR"), FieldType::Double, 0, false},
    };
    ds.CreateDataSet();
}

void addPart(ClientDataSet &ds, int no, const QString &name, double price, double qty)
{
    // Append opens a new record, the setters fill it, and Post commits it, so each call adds one
    // record and leaves the cursor on it.
    ds.Append();
    ds.FieldByName(QStringLiteral("STOKNO")).SetAsInteger(no);
    ds.FieldByName(QStringLiteral("ADI")).SetAsString(name);
    ds.FieldByName(QStringLiteral("FIYAT")).SetAsFloat(price);
    ds.FieldByName(QStringLiteral("MIKTAR")).SetAsFloat(qty);
    ds.Post();
}

// Fills rows with predictable values: integer columns get the row index r, real columns r + 0.5,
// and other columns "satır " plus one letter. Each row is bracketed by beginRow/endRow, and finish
// closes the load.
void loadRows(ClientDataSet &ds, ClientDataSet::LoadMode mode, const QList<FieldDef> &defs, int rows)
{
    auto loader = ds.beginLoad(mode);
    loader->setFields(defs);
    for (int r = 0; r < rows; ++r) {
        loader->beginRow();
        for (int c = 0; c < defs.size(); ++c) {
            if (isIntegerType(defs[c].type))
                loader->integer(c, r);
            else if (isRealType(defs[c].type))
                loader->real(c, r + 0.5);
            else {
                // The letter cycles a..z: row 0 gives 'a', row 25 gives 'z', and row 27 gives 'b'
                // (27 % 26 = 1).
                const std::u16string s = u"satır " + std::u16string(1, char16_t(u'a' + r % 26));
                // text takes a pointer and a length in UTF-16 units, so no terminator is needed.
                loader->text(c, s.data(), s.size());
            }
        }
        loader->endRow();
    }
    loader->finish();
}

// A list as a packet brings it: text kept in the loaded bytes (UTF-16LE), numbers, nulls.
QByteArray loadList(ClientDataSet &ds, int rows)
{
    const QString name = QStringLiteral("Fren balatası ön takım");
    // The buffer holds the name once per row, name.size() * 2 bytes each; the name has 22 UTF-16
    // units, so 20000 rows take 880000 bytes.
    QByteArray source(static_cast<qsizetype>(rows) * name.size() * 2, Qt::Uninitialized);
    for (int r = 0; r < rows; ++r)
        std::memcpy(source.data() + qsizetype(r) * name.size() * 2, name.utf16(), size_t(name.size()) * 2);
    auto loader = ds.beginLoad(ClientDataSet::LoadMode::ReplaceFields);
    loader->setFields({{QStringLiteral("STOKNO"), FieldType::Int32, 0, false},
                       {QStringLiteral("ADI"), FieldType::WideString, 40, false},
                       {QStringLiteral("FIYAT"), FieldType::Double, 0, false},
                       {QStringLiteral("NOT"), FieldType::WideString, 40, false}});
    // The loader is given the whole buffer, so SourceUtf16LE values can point into it instead of
    // being copied; the dataset then shares the QByteArray, which is what
    // emptiedListGivesMemoryBack observes with isDetached.
    loader->setTextSource(source, nullptr);
    loader->reserve(size_t(rows));
    using V = ClientDataSet::Loader::Value;
    for (int r = 0; r < rows; ++r) {
        // Only three of the four values are filled; v[3], for the NOT column, keeps its default
        // kind.
        V v[4];
        v[0].kind = V::Kind::Integer;
        v[0].integer = r;
        v[1].kind = V::Kind::SourceUtf16LE;
        // bytes points at row r's copy inside source, and size is in bytes (44 here), not
        // characters.
        v[1].bytes = source.constData() + qsizetype(r) * name.size() * 2;
        v[1].size = size_t(name.size()) * 2;
        v[2].kind = V::Kind::Real;
        v[2].real = r + 0.25;
        loader->appendRow(v, 4);
    }
    loader->finish();
    // Returning the buffer keeps a second reference in the caller, so the caller can watch the
    // dataset share it and later let it go.
    return source;
}

} // namespace

class TestClientDataSet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets the locale for every test. Turkish gives a comma decimal separator, dot grouping and
    // the TL currency text that the expected strings such as "1.234,50 TL" and "850,00 TL" rely
    // on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void editAndNavigate()
    {
        ClientDataSet ds;
        defineParts(ds);
        addPart(ds, 10, QStringLiteral("Fren balatası"), 12.5, 3);
        addPart(ds, 20, QStringLiteral("Yağ filtresi"), 99.9, 1);
        addPart(ds, 30, QStringLiteral("Şanzıman yağı"), 1500, 2);
        QCOMPARE(ds.RecordCount(), 3);

        ds.First();
        QStringList names;
        while (!ds.Eof()) {
            names << ds.FieldByName(QStringLiteral("ADI")).AsString();
            ds.Next();
        }
        QCOMPARE(names, QStringList({"Fren balatası", "Yağ filtresi", "Şanzıman yağı"}));

        // A double 20.0 finds the Int32 value 20. RecNo is zero-based, so the second record gives
        // 1.
        QVERIFY(ds.Locate(QStringLiteral("STOKNO"), 20.0)); // numbers compare as numbers
        QCOMPARE(ds.RecNo(), 1);
        // A failed Locate leaves the cursor where the last successful one put it.
        QVERIFY(!ds.Locate(QStringLiteral("STOKNO"), 99));
        QCOMPARE(ds.RecNo(), 1);

        ds.Edit();
        ds.FieldByName(QStringLiteral("MIKTAR")).SetAsFloat(7);
        // Cancel throws away the pending value 7, so the record keeps its posted quantity 1.
        ds.Cancel();
        QCOMPARE(ds.FieldByName(QStringLiteral("MIKTAR")).AsFloat(), 1.0);

        // Deleting record 1 (STOKNO 20) moves the cursor onto the record that followed it, STOKNO
        // 30.
        ds.Delete();
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(ds.FieldByName(QStringLiteral("STOKNO")).AsInteger(), 30);

        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.FieldByName(QStringLiteral("YOK")));
        // Name lookup ignores case. Under the Turkish default locale, "adi" still matches "ADI",
        // so the comparison cannot use Turkish case rules, where i uppercases to İ.
        QCOMPARE(ds.FieldIndex(QStringLiteral("adi")), 1);

        // EmptyDataSet drops every record but keeps the four fields; an empty dataset is at Bof
        // and Eof at the same time.
        ds.EmptyDataSet();
        QCOMPARE(ds.RecordCount(), 0);
        QVERIFY(ds.Eof() && ds.Bof());
        QCOMPARE(ds.FieldCount(), 4);
    }

    void displayFormats()
    {
        ClientDataSet ds;
        defineParts(ds);
        addPart(ds, 1, QStringLiteral("Buji"), 1234.5, 0.5);
        // A currency field keeps its own format while another field gets one.
        ds.FieldByName(QStringLiteral("MIKTAR")).SetDisplayFormat(QStringLiteral("#,###,##0.00"));
        // FIYAT has no format of its own, so the currency default applies: 1234.5 becomes
        // "1.234,50 TL". Giving MIKTAR a format does not change it.
        QCOMPARE(ds.FieldByName(QStringLiteral("FIYAT")).DisplayText(), QStringLiteral("1.234,50 TL"));
        QCOMPARE(ds.FieldByName(QStringLiteral("MIKTAR")).DisplayText(), QStringLiteral("0,50"));
        // Once a currency field has an explicit format, the TL suffix is gone.
        ds.FieldByName(QStringLiteral("FIYAT")).SetDisplayFormat(QStringLiteral("#,###,##0.00"));
        QCOMPARE(ds.FieldByName(QStringLiteral("FIYAT")).DisplayText(), QStringLiteral("1.234,50"));

        // Posting a record with no values set leaves every field null, and a null shows as an
        // empty string rather than "0,00 TL".
        ds.Append();
        ds.Post();
        QVERIFY(ds.FieldByName(QStringLiteral("FIYAT")).IsNull());
        QCOMPARE(ds.FieldByName(QStringLiteral("FIYAT")).DisplayText(), QString());
    }

    void copyKeepsPrescribedColumns()
    {
        ClientDataSet ds;
        ds.FieldDefs() = {{QStringLiteral("SEC"), FieldType::Boolean, 0, false}};
        ds.CreateDataSet();
        const QList<FieldDef> incoming = {
            {QStringLiteral("SEC"), FieldType::Boolean, 0, false},
            {QStringLiteral("ADI"), FieldType::WideString, 20, false},
        };
        // KeepPrescribedFields accepts incoming columns that begin with the existing ones (SEC)
        // and adds the rest (ADI), giving 2 fields and 3 rows.
        loadRows(ds, ClientDataSet::LoadMode::KeepPrescribedFields, incoming, 3);
        QCOMPARE(ds.FieldCount(), 2);
        QCOMPARE(ds.RecordCount(), 3);

        // A reader whose columns do not start with the prescribed ones is refused and the
        // dataset keeps what it had.
        const QList<FieldDef> wrong = {{QStringLiteral("ADI"), FieldType::WideString, 20, false}};
        try {
            // These columns start with ADI instead of SEC, so the load is refused with
            // DataSetError, and the earlier 3 rows and 2 fields survive.
            loadRows(ds, ClientDataSet::LoadMode::KeepPrescribedFields, wrong, 1);
            QFAIL("no error");
        } catch (const DataSetError &e) {
            QCOMPARE(e.message(), QStringLiteral("Additional columns must be added after the prescribed columns."));
        }
        QCOMPARE(ds.RecordCount(), 3);
        QCOMPARE(ds.FieldCount(), 2);
    }

    void modelFollowsDataSet()
    {
        ClientDataSet ds;
        defineParts(ds);
        DataSetModel model;
        // The tester is attached before setDataSet, so it also checks the signals sent while the
        // dataset is attached.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataSet(&ds);
        // The spy is created after attaching, so only resets caused by later changes are counted.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        addPart(ds, 1, QStringLiteral("Amortisör"), 850, 2);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(resets.count(), 0); // one insert, no reset
        const QModelIndex price = model.index(0, 2);
        // The display role gives the locale-formatted currency text, while RawValueRole gives the
        // plain number.
        QCOMPARE(model.data(price).toString(), QStringLiteral("850,00 TL"));
        QCOMPARE(model.data(price, DataSetModel::RawValueRole).toDouble(), 850.0);
        QCOMPARE(model.headerData(1, Qt::Horizontal, DataSetModel::FieldNameRole).toString(), QStringLiteral("ADI"));

        // Batched work: nested DisableControls give exactly one reset at the end.
        ds.DisableControls();
        ds.DisableControls();
        for (int i = 2; i < 50; ++i)
            addPart(ds, i, QStringLiteral("Parça %1").arg(i), i, 1);
        // The first EnableControls only undoes the inner DisableControls, so the model still shows
        // the old single row and has not reset.
        ds.EnableControls();
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.rowCount(), 1);
        // The outermost EnableControls sends one reset: 1 row plus 48 appended (i = 2..49) gives
        // 49.
        ds.EnableControls();
        QCOMPARE(resets.count(), 1);
        QCOMPARE(model.rowCount(), 49);

        // Refill with other fields, empty, then the dataset goes away.
        loadRows(ds, ClientDataSet::LoadMode::ReplaceFields,
                 {{QStringLiteral("X"), FieldType::Int64, 0, false}}, 5);
        // Loading with ReplaceFields swaps the schema, and the model follows it to one column and
        // 5 rows.
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.rowCount(), 5);
        ds.EmptyDataSet();
        QCOMPARE(model.rowCount(), 0);
    }

    // Emptying, closing or refilling a large list gives back the memory of its rows (and lets
    // go of the loaded bytes its text was kept in); the dataset stays usable.
    void emptiedListGivesMemoryBack_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("EmptyDataSet") << QStringLiteral("empty");
        QTest::newRow("Close") << QStringLiteral("close");
        QTest::newRow("a small load") << QStringLiteral("reload");
    }
    void emptiedListGivesMemoryBack()
    {
        QFETCH(QString, how);
        // 20000 rows make the storage large enough that the reload case can require it to drop
        // below a thousandth.
        constexpr int kRows = 20000;
        ClientDataSet ds;
        const QByteArray source = loadList(ds, kRows);
        QCOMPARE(ds.RecordCount(), kRows);
        QCOMPARE(ds.FieldByName(QStringLiteral("ADI")).AsString(), QStringLiteral("Fren balatası ön takım"));
        const size_t loaded = ds.storageBytes();
        // the text stays in the loaded bytes, counted once; 8 bytes a value (number or span), a bit a null flag
        QVERIFY(loaded >= size_t(source.size()) + size_t(kRows) * 4 * 8 + size_t(kRows) * 4 / 8);
        QVERIFY(loaded < size_t(source.size()) + size_t(kRows) * 64);
        // Not detached means the dataset holds a reference to the same buffer, so the text was not
        // copied.
        QVERIFY(!source.isDetached()); // shared with the dataset

        if (how == QLatin1String("empty")) {
            ds.EmptyDataSet();
            QCOMPARE(ds.RecordCount(), 0);
            QCOMPARE(ds.storageBytes(), size_t(0));
            // After emptying, the same four fields still accept a new record, and the NOT field,
            // never set, reads as null.
            ds.Append();
            ds.FieldByName(QStringLiteral("STOKNO")).SetAsInteger(7);
            ds.FieldByName(QStringLiteral("ADI")).SetAsString(QStringLiteral("Kayış"));
            ds.Post();
            QCOMPARE(ds.RecordCount(), 1);
            QCOMPARE(ds.FieldByName(QStringLiteral("ADI")).AsString(), QStringLiteral("Kayış"));
            QCOMPARE(ds.FieldByName(QStringLiteral("STOKNO")).AsInteger(), 7);
            QVERIFY(ds.FieldByName(QStringLiteral("NOT")).IsNull());
        } else if (how == QLatin1String("close")) {
            // Close frees the rows but keeps the field definitions, so CreateDataSet rebuilds the
            // four fields with no records.
            ds.Close();
            QCOMPARE(ds.storageBytes(), size_t(0));
            ds.CreateDataSet();
            QCOMPARE(ds.FieldCount(), 4);
            QCOMPARE(ds.RecordCount(), 0);
        } else {
            // Ten rows must take under a thousandth of the 20000-row storage, so the old rows and
            // buffer are freed, not just hidden.
            loadList(ds, 10);
            QCOMPARE(ds.RecordCount(), 10);
            QVERIFY(ds.storageBytes() < loaded / 1000);
        }
        // In every case the dataset has released its reference, leaving the local copy as the only
        // owner.
        QVERIFY(source.isDetached());
    }

    // Null flags stay with their rows when a row before them goes, across 64-row words.
    void nullsFollowDeletedRow_data()
    {
        QTest::addColumn<int>("deleted");
        // Rows 63/64 and 127/128 sit on both sides of a 64-row boundary; 0, 1 and 149 cover the
        // first and last rows.
        for (int row : {0, 1, 63, 64, 65, 127, 128, 149})
            QTest::newRow(qPrintable(QString::number(row))) << row;
    }
    void nullsFollowDeletedRow()
    {
        QFETCH(int, deleted);
        constexpr int kRows = 150;
        // Row r is null when r is divisible by 3 or 7: rows 0, 3, 6, 7, 9 and 63 are null, while
        // 64, 65 and 127 are not.
        const auto isNullRow = [](int r) { return r % 3 == 0 || r % 7 == 0; };
        ClientDataSet ds;
        auto loader = ds.beginLoad(ClientDataSet::LoadMode::ReplaceFields);
        loader->setFields({{QStringLiteral("NO"), FieldType::Int32, 0, false}});
        for (int r = 0; r < kRows; ++r) {
            loader->beginRow();
            if (isNullRow(r))
                loader->null(0);
            else
                loader->integer(0, r);
            loader->endRow();
        }
        loader->finish();
        // MoveTo takes a zero-based row. Delete removes that row and shifts later rows down by
        // one.
        ds.MoveTo(deleted);
        ds.Delete();
        QCOMPARE(ds.RecordCount(), kRows - 1);
        for (int r = 0; r < kRows - 1; ++r) {
            // Maps the shifted row back to its old index. With deleted = 64, row 64 now holds old
            // row 65, which is not null and has value 65.
            const int was = r < deleted ? r : r + 1;
            QCOMPARE(ds.isNull(r, 0), isNullRow(was));
            if (!isNullRow(was))
                QCOMPARE(ds.value(r, 0).toInt(), was);
        }
        // rows added after it: a value, then a null
        ds.Append();
        ds.FieldByName(QStringLiteral("NO")).SetAsInteger(1000);
        ds.Post();
        ds.Append();
        ds.Post();
        // The two new rows land at 149 and 150: a value of 1000, then a null from posting an
        // untouched record.
        QVERIFY(!ds.isNull(kRows - 1, 0));
        QVERIFY(ds.isNull(kRows, 0));
        QCOMPARE(ds.value(kRows - 1, 0).toInt(), 1000);
    }

    void modelSurvivesDataSetDestruction()
    {
        DataSetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        {
            ClientDataSet ds;
            defineParts(ds);
            addPart(ds, 1, QStringLiteral("Kayış"), 10, 1);
            model.setDataSet(&ds);
            QCOMPARE(model.rowCount(), 1);
        }
        // Destroying the dataset resets the model's pointer to null and its row count to 0, and
        // the tester sees no bad access along the way.
        QCOMPARE(model.dataSet(), nullptr);
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "tst_clientdataset.moc"
