// Printing a grid: the header of every page, the visible columns as shown, rows across pages,
// the footer and the totals, page numbers, and the print dialog's outcomes. Printed to PDF
// through the recorder and read back with pdftotext.

#include "gridfixture.h"

#include "platform/grid/datagrid.h"
#include "platform/grid/gridyazdir.h"
#include "platform/services/recorder.h"
#include "support/pdfmetni.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace gridtest;

namespace {

// Builds the print document used by every test. The totals are passed as ready-made texts and must
// appear exactly as given. The document keeps a pointer to the grid, so the grid must outlive it.
grid::PrintDocument belge(const grid::DataGrid &g)
{
    grid::PrintDocument d;
    d.firm = QStringLiteral("Kolvex Otomotiv Yedek Parça");
    d.accountCode = QStringLiteral("120.001");
    d.accountName = QStringLiteral("YILDIZ OTO YEDEK PARÇA");
    d.title = QStringLiteral("Sepet");
    d.grid = &g;
    d.totals = {{QStringLiteral("Ara Toplam:"), QStringLiteral("1.344,40")},
                {QStringLiteral("Vergi:"), QStringLiteral("268,88")},
                {QStringLiteral("Genel Toplam:"), QStringLiteral("1.613,28")}};
    return d;
}

// Many lines with unique codes P-0001 …
QList<Line> uzunListe(int n)
{
    // Codes are zero-padded to four digits (7 gives "P-0007"). The mark alternates with i % 2, the
    // net equals i, and the Turkish letters in the description check that the text survives into
    // the PDF.
    QList<Line> lines;
    for (int i = 1; i <= n; ++i)
        lines << Line{i, i % 2, QStringLiteral("P-%1").arg(i, 4, 10, QLatin1Char('0')),
                      QStringLiteral("Parça %1 ğüşıöç").arg(i), 1, double(i), 1, QStringLiteral("AHMET")};
    return lines;
}

} // namespace

class TestGridYazdir : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void init()
    {
        // Each test gets a fresh recorder, so queued print answers and recorded requests never
        // carry over. The fixed clock makes the date line in the page header predictable.
        kayit = std::make_unique<services::Recorder>();
        kayit->clock = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
        // One temporary folder serves every test in the object; each test writes its own file name
        // into it.
        QVERIFY(klasor.isValid());
    }
    void cleanup() { kayit.reset(); }

    // One page: header, visible columns only, display texts, footer, totals, page number.
    void tekSayfa()
    {
        // Every print request in these tests uses the same document name and orientation pattern,
        // and the first answer queued becomes the dialog's chosen output path.
        PDFTOTEXT_GEREKIR();
        data::ClientDataSet ds;
        load(ds, sampleLines());
        grid::DataGrid g;
        g.setColumns(cartColumns());
        grid::ViewOptions o;
        o.footer = true;
        g.setOptions(o);
        g.setFooterSummaries({{.column = QStringLiteral("MIKTAR")}, {.column = QStringLiteral("NETTUTAR")}});
        g.setDataSet(&ds);

        const QString pdf = klasor.filePath(QStringLiteral("sepet.pdf"));
        // The recorder stands in for the print dialog: the queued path is what the dialog returns,
        // and one request is logged per printDocument call.
        kayit->printAnswers << pdf;
        const grid::PrintResult r = grid::printDocument(nullptr, belge(g));
        QCOMPARE(r.status, grid::PrintResult::Printed);
        QCOMPARE(kayit->printRequests().size(), 1);
        QCOMPARE(kayit->printRequests()[0].documentName, QStringLiteral("Sepet"));
        // With the cart's six visible columns the page is portrait; yon below checks the switch to
        // landscape.
        QCOMPARE(kayit->printRequests()[0].orientation, QPageLayout::Portrait);

        const QStringList sayfalar = pdfSayfalari(pdf);
        QCOMPARE(sayfalar.size(), 1);
        const QString &s = sayfalar[0];
        for (const char *beklenen : {"Kolvex Otomotiv Yedek Parça", "Tarih: 14.03.2026 09:30", "Sepet",
                                     "Cari: 120.001 - YILDIZ OTO YEDEK PARÇA", "Seç", "Barkod", "Stok Açıklama",
                                     "Miktar", "Net Tutar", "Durum", "Fren balatası", "Şanzıman yağı", "İşık ampulü",
                                     "İS-400", "1.234,50", "Var", "Yolda", "Ara Toplam:", "1.344,40", "Vergi:",
                                     "268,88", "Genel Toplam:", "1.613,28", "Sayfa 1 / 1"})
            QVERIFY2(s.contains(QString::fromUtf8(beklenen)), beklenen);
        // The footer: 10 pieces, 1.344,65 net.
        QVERIFY(s.contains(QStringLiteral("1.344,65")));
        // The word boundary keeps the quantity total from matching inside a longer number.
        QVERIFY(QRegularExpression(QStringLiteral("\\b10\\b")).match(s).hasMatch());
        // Marked lines carry a tick; the hidden columns are not printed.
        QCOMPARE(s.count(QStringLiteral("\u2713")), 2);
        QVERIFY(!s.contains(QStringLiteral("Satıcı")));
        // MEHMET only appears in the hidden seller column, so its absence shows that hidden
        // columns are left out of the rows as well as the captions.
        QVERIFY(!s.contains(QStringLiteral("MEHMET")));
        QVERIFY(!s.contains(QStringLiteral("SIRANO")));
        pdfResmiKaydet(pdf, QStringLiteral("yazdir-izgara"));
    }

    // Rows as the grid shows them: its sorting, its filter, a column the user showed or moved.
    void gorunenSatirlar_data()
    {
        QTest::addColumn<QString>("islem");
        QTest::addColumn<QStringList>("sira");    // codes in printed order
        QTest::addColumn<QStringList>("yok");     // texts not printed
        QTest::addColumn<QStringList>("var");     // texts printed
        QTest::newRow("sorted by net amount")
            << "sort" << QStringList{"İS-400", "SN-300", "YG-200", "FR-100"} << QStringList{} << QStringList{};
        QTest::newRow("filtered") << "filter" << QStringList{"FR-100", "SN-300"}
                                  << QStringList{"YG-200", "İS-400"} << QStringList{};
        QTest::newRow("a hidden column shown") << "show" << QStringList{"FR-100", "YG-200", "SN-300", "İS-400"}
                                               << QStringList{} << QStringList{"Satıcı", "MEHMET"};
        QTest::newRow("a column hidden") << "hide" << QStringList{"FR-100", "YG-200", "SN-300", "İS-400"}
                                         << QStringList{"Stok Açıklama", "Fren balatası"} << QStringList{};
    }
    void gorunenSatirlar()
    {
        QFETCH(QString, islem);
        QFETCH(QStringList, sira);
        QFETCH(QStringList, yok);
        QFETCH(QStringList, var);
        PDFTOTEXT_GEREKIR();
        data::ClientDataSet ds;
        load(ds, sampleLines());
        grid::DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        if (islem == QLatin1String("sort"))
            g.sortBy(QStringLiteral("NETTUTAR"));
        else if (islem == QLatin1String("filter"))
            g.setFilter(QStringLiteral("SATICIADI"), {QStringLiteral("AHMET")});
        else if (islem == QLatin1String("show"))
            g.setColumnVisible(QStringLiteral("SATICIADI"), true);
        else
            g.setColumnVisible(QStringLiteral("STOKADI"), false);

        const QString pdf = klasor.filePath(QStringLiteral("liste.pdf"));
        kayit->printAnswers << pdf;
        QCOMPARE(grid::printDocument(nullptr, belge(g)).status, grid::PrintResult::Printed);
        // The pages are joined so that order can be checked across page breaks.
        const QString s = pdfSayfalari(pdf).join(QString());
        int onceki = -1;
        for (const QString &kod : sira) {
            const int yer = s.indexOf(kod);
            // Each code's first occurrence must come after the previous code's, which checks the
            // printed row order.
            QVERIFY2(yer > onceki, qPrintable(kod));
            onceki = yer;
        }
        for (const QString &metin : yok)
            QVERIFY2(!s.contains(metin), qPrintable(metin));
        for (const QString &metin : var)
            QVERIFY2(s.contains(metin), qPrintable(metin));
    }

    // A long list runs over several pages: every page has the header and the column captions,
    // every line is printed once, the totals come once at the end, pages are numbered.
    void cokSayfa()
    {
        PDFTOTEXT_GEREKIR();
        data::ClientDataSet ds;
        load(ds, uzunListe(150));
        grid::DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        const QString pdf = klasor.filePath(QStringLiteral("uzun.pdf"));
        kayit->printAnswers << pdf;
        QCOMPARE(grid::printDocument(nullptr, belge(g)).status, grid::PrintResult::Printed);

        const QStringList sayfalar = pdfSayfalari(pdf);
        const int n = int(sayfalar.size());
        // At least three pages are required, so there is a middle page that carries neither the
        // first page's nor the last page's extras.
        QVERIFY2(n >= 3, qPrintable(QString::number(n)));
        for (int i = 0; i < n; ++i) {
            const QString &s = sayfalar[i];
            QVERIFY(s.contains(QStringLiteral("Kolvex Otomotiv Yedek Parça")));
            QVERIFY(s.contains(QStringLiteral("YILDIZ OTO YEDEK PARÇA")));
            QVERIFY(s.contains(QStringLiteral("Stok Açıklama")));
            QVERIFY(s.contains(QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(n)));
            // The totals block must be on the last page only.
            QCOMPARE(s.contains(QStringLiteral("Genel Toplam:")), i == n - 1);
        }
        const QString hepsi = sayfalar.join(QString());
        for (int i = 1; i <= 150; ++i)
            QCOMPARE(hepsi.count(QStringLiteral("P-%1 ").arg(i, 4, 10, QLatin1Char('0'))), 1);
        QVERIFY(hepsi.contains(QStringLiteral("Parça 150 ğüşıöç")));
    }

    // A row filter prints only those rows and leaves out the footer, which sums all of them;
    // summary lines and a warning come first.
    void secilenSatirlarVeOzet()
    {
        PDFTOTEXT_GEREKIR();
        data::ClientDataSet ds;
        load(ds, sampleLines());
        grid::DataGrid g;
        g.setColumns(cartColumns());
        grid::ViewOptions o;
        o.footer = true;
        g.setOptions(o);
        g.setFooterSummaries({{.column = QStringLiteral("NETTUTAR")}});
        g.setDataSet(&ds);
        grid::PrintDocument d = belge(g);
        d.title = QStringLiteral("Sipariş Onay");
        d.summary = {{QStringLiteral("Kullanıcı:"), QStringLiteral("Ayşe Çelik")},
                     {QStringLiteral("Açıklama :"), QStringLiteral("Öğleden önce\r\nlütfen")}};
        d.warning = QStringLiteral("Vadesi geçmiş bakiyeniz var");
        // The predicate is given dataset rows and keeps those whose column 1 is 1, which here are
        // rows 0 and 2 (FR-100 and SN-300).
        d.rows = [&ds](int row) { return ds.value(row, 1).toInt() == 1; };
        const QString pdf = klasor.filePath(QStringLiteral("onay.pdf"));
        kayit->printAnswers << pdf;
        QCOMPARE(grid::printDocument(nullptr, d).status, grid::PrintResult::Printed);
        const QString s = pdfSayfalari(pdf).join(QString());
        // The CR-LF description is checked piece by piece, since the break can put its two halves
        // on separate lines.
        for (const char *beklenen : {"Kullanıcı:", "Ayşe Çelik", "Öğleden önce", "lütfen",
                                     "Vadesi geçmiş bakiyeniz var", "FR-100", "SN-300"})
            QVERIFY2(s.contains(QString::fromUtf8(beklenen)), beklenen);
        // The summary block must come before the first printed row.
        QVERIFY(s.indexOf(QStringLiteral("Ayşe Çelik")) < s.indexOf(QStringLiteral("FR-100")));
        QVERIFY(!s.contains(QStringLiteral("YG-200")));
        QVERIFY(!s.contains(QStringLiteral("İS-400")));
        // The footer total of all four lines must not be printed when only some rows are.
        QVERIFY(!s.contains(QStringLiteral("1.344,65")));
    }

    // Cancelled dialog: nothing written. A file that cannot be written: failed, not printed.
    void iptalVeHata()
    {
        data::ClientDataSet ds;
        load(ds, sampleLines());
        grid::DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        // No answer is queued, so the dialog is cancelled. The request is still logged, with a
        // Cancelled outcome.
        QCOMPARE(grid::printDocument(nullptr, belge(g)).status, grid::PrintResult::Cancelled);
        QCOMPARE(kayit->printRequests().size(), 1);
        QCOMPARE(kayit->printRequests()[0].outcome, services::PrintOutcome::Cancelled);

        // The path points into folders that do not exist, so writing fails: the result carries an
        // error and no file is created.
        kayit->printAnswers << klasor.filePath(QStringLiteral("yok/olmayan/klasor.pdf"));
        const grid::PrintResult r = grid::printDocument(nullptr, belge(g));
        QCOMPARE(r.status, grid::PrintResult::Failed);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(!QFile::exists(klasor.filePath(QStringLiteral("yok/olmayan/klasor.pdf"))));
    }

    // Many columns go on a landscape page, few on a portrait one.
    void yon_data()
    {
        // Adds this many of SATICIADI and SIRANO to the six visible columns; two make eight, which
        // must switch to landscape.
        QTest::addColumn<int>("ekGorunen"); // hidden columns made visible
        QTest::addColumn<int>("yon");
        QTest::newRow("six columns") << 0 << int(QPageLayout::Portrait);
        QTest::newRow("eight columns") << 2 << int(QPageLayout::Landscape);
    }
    void yon()
    {
        QFETCH(int, ekGorunen);
        QFETCH(int, yon);
        data::ClientDataSet ds;
        load(ds, sampleLines());
        grid::DataGrid g;
        g.setColumns(cartColumns());
        g.setDataSet(&ds);
        const QStringList gizli{QStringLiteral("SATICIADI"), QStringLiteral("SIRANO")};
        for (int i = 0; i < ekGorunen; ++i)
            g.setColumnVisible(gizli[i], true);
        // The orientation is decided from the document alone, without printing, so this test does
        // not need pdftotext.
        QCOMPARE(int(grid::suggestedOrientation(belge(g))), yon);
    }

private:
    std::unique_ptr<services::Recorder> kayit;
    QTemporaryDir klasor;
};

// Printing uses QTEST_MAIN, which creates the full application object.
QTEST_MAIN(TestGridYazdir)
#include "tst_gridyazdir.moc"
