// Quick order: a list of codes and quantities against the in-process server, each line's outcome,
// the cart afterwards, cancelling, and the review window.

#include "sepetortami.h"

#include "ordering/hizlisiparis.h"
#include "ordering/siparislistesi.h"
#include "ordering/thizlisiparis.h"

#include "core/demodata.h"
#include "support/resimkaydet.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTableWidget>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>

using siparis::HizliSiparis;
using siparis::Sonuc;

// Lets QList<int> serve as a data column of sonuclar_data and as a QFETCH type; outcomes are kept
// as ints so QCOMPARE can print both lists when they differ.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Stock code → quantity in the server's cart.
std::map<QString, double> sunucuSepeti(SepetOrtami &o)
{
    // Reads the cart through the server object's own methods rather than through bagc, so the
    // check does not pass through the connection the engine under test uses.
    const server::ResultTable t = o.sunucu.yontemler().SepetVer2(o.sbilgi.CARINO);
    std::map<QString, double> m;
    for (int r = 0; r < t.rowCount(); ++r)
        m[t.value(r, QStringLiteral("BARKOD")).toString()] += t.value(r, QStringLiteral("MIKTAR")).toDouble();
    return m;
}

// The cart as "code=quantity" strings in code order, e.g. YF-100 at 6.5 gives "YF-100=6.5";
// QString::number writes a dot whatever the default locale is.
QStringList sepetYazisi(SepetOrtami &o)
{
    QStringList l;
    for (const auto &[kod, miktar] : sunucuSepeti(o))
        l << kod + QLatin1Char('=') + QString::number(miktar);
    return l;
}

// Each line's outcome as an int, in list order, so it can be compared with the beklenen column.
QList<int> sonucListesi(const HizliSiparis &m)
{
    QList<int> l;
    for (const siparis::Satir &s : m.satirlar())
        l << int(s.sonuc);
    return l;
}

// The spy exists before baslat, so a bitti emitted at once is still caught; false when baslat
// refuses to start or when bitti does not arrive within sure milliseconds.
bool calistir(HizliSiparis &m, int sure = 60000)
{
    QSignalSpy bitti(&m, &HizliSiparis::bitti);
    if (!m.baslat())
        return false;
    return bitti.wait(sure);
}

// A small catalogue: two YF parts (the code "YF" alone is ambiguous), a barcode and an OEM
// number on the first.
void katalogKur(SepetOrtami &o)
{
    auto &v = o.sunucu.veri();
    // YF-100 carries the barcode and the OEM number, so three different spellings lead to the same
    // part.
    testsupport::StokTanimi a(QStringLiteral("YF-100"), QStringLiteral("FREN BALATASI ÖN"));
    a.oem1 = QStringLiteral("OEM-777");
    a.barkodno = QStringLiteral("8690000000017");
    a.fiyat = 250;
    v.stok(a);
    v.stok(testsupport::StokTanimi(QStringLiteral("YF-200"), QStringLiteral("FREN DİSKİ"), QStringLiteral("KOLTEK"), 400));
    v.stok(testsupport::StokTanimi(QStringLiteral("KX-5"), QStringLiteral("YAĞ FİLTRESİ"), QStringLiteral("FILTRON"), 80));
}

// Short name for the added outcome, used in most expected lists.
constexpr int E = int(Sonuc::Eklendi);

} // namespace

class TestHizliSiparis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Turkish locale is set for every test function, so decimal commas such as "1,5" in the
    // lists are read as fractions.
    void init() { QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey)); }

    void sonuclar_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("sepetteOnce"); // a part already in the cart ("" none)
        QTest::addColumn<QString>("ariza");       // "reddet": no connection; "Yontem=mesaj": server error
        QTest::addColumn<QList<int>>("beklenen");
        QTest::addColumn<QStringList>("sepet");
        QTest::addColumn<QString>("aciklamada"); // a text the first line's outcome contains
        QTest::addColumn<int>("gonderim");       // add and change calls served (-1: not counted)

        // The stock code, YF-100's barcode and "oem 777" for OEM-777 all match; YF-100 gets 2 + 3
        // = 5, and the three lines make three sends because different codes are not merged even
        // when they name one part.
        QTest::newRow("code, barcode and OEM number match exactly")
            << "YF-200;1\n8690000000017;2\noem 777;3" << "" << ""
            << QList<int>{E, E, E} << QStringList{"YF-100=5", "YF-200=1"} << "Eklendi" << 3;
        // The unknown code makes no send; only KX-5 reaches the cart.
        QTest::newRow("not found") << "ZZ-999;1\nKX-5;2" << "" << ""
                                   << QList<int>{int(Sonuc::Bulunamadi), E} << QStringList{"KX-5=2"} << "Bulunamadı" << 1;
        // "YF" finds both YF parts but neither exactly, so the line waits for a choice, lists its
        // 2 candidates and sends nothing.
        QTest::newRow("ambiguous: rows but no exact match")
            << "YF;1" << "" << "" << QList<int>{int(Sonuc::Belirsiz)} << QStringList{} << "2 aday" << 0;
        // "iki", 0 and -1 are each rejected before any call; the last line still goes through on
        // its own.
        QTest::newRow("bad quantity: no call, the rest goes on")
            << "YF-100;iki\nYF-200;0\nKX-5;-1\nKX-5;1" << "" << ""
            << QList<int>{int(Sonuc::MiktarGecersiz), int(Sonuc::MiktarGecersiz), int(Sonuc::MiktarGecersiz), E}
            << QStringList{"KX-5=1"} << "Miktar geçersiz" << 1;
        // The server answers 0 to the huge quantity; both lines were sent, so the count is 2
        // although only KX-5 is in the cart.
        QTest::newRow("refused: the server answers 0") << "YF-100;2000000\nKX-5;1" << "" << ""
                                                       << QList<int>{int(Sonuc::Reddedildi), E}
                                                       << QStringList{"KX-5=1"} << "yanıt 0" << 2;
        // The text given to hataVer ends up in the line's description; -1 leaves the send count
        // unchecked for this row.
        QTest::newRow("refused: an error of the call keeps its text")
            << "YF-100;1" << "" << "SepetEkle2=Stok kilitli" << QList<int>{int(Sonuc::Reddedildi)} << QStringList{}
            << "Stok kilitli" << -1;
        // A failing search marks the line Hata with the server's text and nothing is sent.
        QTest::newRow("an error of the search") << "YF-100;1" << "" << "StokAraGetir=Arama kapalı"
                                                << QList<int>{int(Sonuc::Hata)} << QStringList{} << "Arama kapalı" << 0;
        // "YF-100", "yf 100" and "YF-100;1,5" are one part: 2 + 3 + 1.5 = 6.5 in a single send,
        // and the first line names the lines merged into it.
        QTest::newRow("duplicates merged into one add")
            << "YF-100;2\nyf 100;3\nYF-100;1,5" << "" << "" << QList<int>{E, E, E} << QStringList{"YF-100=6.5"}
            << "satır 2, 3 ile birleştirildi" << 1;
        // oturumAc puts YF-100 in the cart with 4; the list's 2 goes onto that line, 4 → 6, in one
        // send.
        QTest::newRow("part already in the cart: its line gets the quantity")
            << "YF-100;2" << "YF-100" << "" << QList<int>{E} << QStringList{"YF-100=6"} << "4 → 6" << 1;
        // The barcode is YF-100's, so 1 + 2 = 3 lands on one cart line, yet each code makes its
        // own send.
        QTest::newRow("the same part by two codes: one cart line")
            << "YF-100;1\n8690000000017;2" << "" << "" << QList<int>{E, E} << QStringList{"YF-100=3"} << "Eklendi" << 2;
        // With connections refused every line is Baglanti, no search runs and the cart stays
        // empty.
        QTest::newRow("no connection: nothing claimed")
            << "YF-100;1\nKX-5;1" << "" << "reddet" << QList<int>{int(Sonuc::Baglanti), int(Sonuc::Baglanti)}
            << QStringList{} << "Bağlantı kurulamadı" << 0;
    }
    void sonuclar()
    {
        QFETCH(QString, metin);
        QFETCH(QString, sepetteOnce);
        QFETCH(QString, ariza);
        QFETCH(QList<int>, beklenen);
        QFETCH(QStringList, sepet);
        QFETCH(QString, aciklamada);
        QFETCH(int, gonderim);

        SepetOrtami o;
        katalogKur(o);
        o.oturumAc(sepetteOnce.isEmpty() ? std::vector<std::pair<QString, double>>{}
                                         : std::vector<std::pair<QString, double>>{{sepetteOnce, 4}});
        // ariza is either the word "reddet" or "Method=message", split at the first '=' into the
        // method to fail and its error text.
        if (ariza == QStringLiteral("reddet"))
            o.sunucu.baglantilariReddet(true);
        else if (!ariza.isEmpty())
            o.sunucu.hataVer(ariza.section(QLatin1Char('='), 0, 0), ariza.section(QLatin1Char('='), 1));

        HizliSiparis m(o.bagc, o.sbilgi);
        m.setListe(siparis::MetniOku(metin).satirlar);
        QVERIFY(calistir(m));
        // The faults are lifted once the run is over, before the cart and the call counts are read
        // back.
        o.sunucu.baglantilariReddet(false);
        o.sunucu.hatalariTemizle();

        QCOMPARE(sonucListesi(m), beklenen);
        // Only the first line's description is checked; on failure its whole text is printed.
        QVERIFY2(m.satirlar().first().aciklama.contains(aciklamada), qPrintable(m.satirlar().first().aciklama));
        QCOMPARE(sepetYazisi(o), sepet);
        // One send per distinct part (merged lines), none for a line without a valid quantity.
        if (gonderim >= 0)
            QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetEkle2"))
                         + o.sunucu.cagriSayisi(QStringLiteral("SepetGuncelle2")),
                     gonderim);
        // A search happens exactly when some line had a valid quantity and connections were
        // allowed: the bad-quantity row still searches for KX-5;1, the refused-connection row
        // never does.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("StokAraGetir")) > 0, m.sayi(Sonuc::MiktarGecersiz) < m.satirlar().size()
                                                                               && ariza != QStringLiteral("reddet"));
        // The export holds exactly the lines not in the cart.
        QCOMPARE(m.hatalilar().size(), m.satirlar().size() - m.sayi(Sonuc::Eklendi));
    }

    // An ambiguous line is added once the user chooses the part; the found part's price is the
    // customer's.
    void belirsizSatirSecilir()
    {
        SepetOrtami o;
        katalogKur(o);
        o.oturumAc();
        HizliSiparis m(o.bagc, o.sbilgi);
        // Both lines read "YF", so the single choice below settles both: YF-200 gets 3 + 1 = 4 and
        // the second line takes the found part's name.
        m.setListe(siparis::MetniOku(QStringLiteral("YF\t3\nYF\t1")).satirlar);
        QVERIFY(calistir(m));
        QCOMPARE(m.satirlar()[0].sonuc, Sonuc::Belirsiz);
        const QList<siparis::Aday> adaylar = m.satirlar()[0].adaylar;
        QCOMPARE(adaylar.size(), 2);
        int yf200 = 0;
        for (const siparis::Aday &a : adaylar)
            if (a.kod == QStringLiteral("YF-200"))
                yf200 = a.stokno;
        QVERIFY(yf200 > 0);
        // Stock number 0 is not one of the candidates, so the choice is refused and nothing runs.
        QVERIFY(!m.adayiSec(0, 0));
        // The spy is made before adayiSec because a valid choice starts a run at once.
        QSignalSpy bitti(&m, &HizliSiparis::bitti);
        QVERIFY(m.adayiSec(0, yf200));
        QVERIFY(bitti.wait(20000));
        QCOMPARE(sonucListesi(m), (QList<int>{E, E}));
        QCOMPARE(m.satirlar()[1].stokAdi, QStringLiteral("FREN DİSKİ"));
        QCOMPARE(sepetYazisi(o), QStringList{"YF-200=4"});
        QVERIFY(!m.bekleyenVar());
    }

    // Cancelled mid-way: every line is in the cart or "İptal edildi"; starting again sends the
    // cancelled ones and nothing twice.
    void iptalVeDevam()
    {
        SepetOrtami o;
        QStringList satirlar;
        for (int i = 0; i < 40; ++i) {
            // Codes P-000 … P-039, padded to three digits; line i asks for i + 1 pieces, so every
            // part has a different quantity.
            o.sunucu.veri().stok(testsupport::StokTanimi(QStringLiteral("P-%1").arg(i, 3, 10, QLatin1Char('0'))));
            satirlar << QStringLiteral("P-%1;%2").arg(i, 3, 10, QLatin1Char('0')).arg(i + 1);
        }
        o.oturumAc();
        HizliSiparis m(o.bagc, o.sbilgi);
        m.setListe(siparis::MetniOku(satirlar.join(QLatin1Char('\n'))).satirlar);
        // Cancels from inside the progress signal once 3 lines are done; lines already under way
        // may still finish, so the added count lands anywhere from 3 to 39.
        connect(&m, &HizliSiparis::ilerledi, &m, [&m](int islenen) {
            if (islenen >= 3)
                m.iptal();
        });
        QVERIFY(calistir(m));
        const int eklenen = m.sayi(Sonuc::Eklendi);
        QVERIFY(eklenen >= 3 && eklenen < 40);
        QCOMPARE(eklenen + m.sayi(Sonuc::IptalEdildi), 40);
        // Distinct codes in the cart equal the added lines: no cancelled line reached the server.
        QCOMPARE(int(sunucuSepeti(o).size()), eklenen);
        QVERIFY(m.bekleyenVar());
        // Without dropping the handler the second run would cancel itself again after 3 lines.
        disconnect(&m, &HizliSiparis::ilerledi, nullptr, nullptr);
        QVERIFY(calistir(m));
        QCOMPARE(m.sayi(Sonuc::Eklendi), 40);
        const auto sepet = sunucuSepeti(o);
        QCOMPARE(int(sepet.size()), 40);
        // Each part holds exactly i + 1; a line sent in both runs would show twice its quantity.
        for (int i = 0; i < 40; ++i)
            QCOMPARE(sepet.at(QStringLiteral("P-%1").arg(i, 3, 10, QLatin1Char('0'))), double(i + 1));
    }

    // A long list from the demo catalogue with bad lines and repeats: every line ends in the
    // cart (the summed quantity of its part) or in the review with its outcome.
    void uzunListe_data()
    {
        QTest::addColumn<int>("satirSayisi");
        QTest::newRow("1000 lines") << 1000;
    }
    void uzunListe()
    {
        QFETCH(int, satirSayisi);
        SepetOrtami o;
        server::DemoSecenekleri s;
        // 300 demo parts without pictures.
        s.parcaSayisi = 300;
        s.resimler = false;
        server::demoKatalogYukle(o.sunucu.store(), s);
        o.oturumAc();
        QStringList kodlar;
        {
            QSqlQuery q(o.sunucu.store().db());
            QVERIFY(q.exec(QStringLiteral("SELECT kod FROM stoklar ORDER BY stokno")));
            while (q.next())
                kodlar << q.value(0).toString();
        }
        QVERIFY(kodlar.size() >= 100);
        // A header line leads the list; it is not taken as an order line, as the size check below
        // shows.
        QStringList liste{QStringLiteral("Stok Kodu;Miktar")};
        for (int i = 0; i < satirSayisi; ++i) {
            const QString kod = kodlar[(i * 7) % int(kodlar.size())];
            // i % 50 equal to 7 or 13 picks 20 lines each out of 1000 (7, 57, 107 …), which the
            // checks below bound by satirSayisi / 50.
            if (i % 50 == 7)
                liste << kod + QStringLiteral(";x");              // bad quantity
            else if (i % 50 == 13)
                liste << QStringLiteral("YOK-%1;1").arg(i);        // unknown code
            else
                liste << kod + QStringLiteral(";") + QString::number(i % 5 + 1);
        }
        HizliSiparis m(o.bagc, o.sbilgi);
        m.setListe(siparis::MetniOku(liste.join(QLatin1Char('\n'))).satirlar);
        QCOMPARE(m.satirlar().size(), satirSayisi);
        QElapsedTimer t;
        t.start();
        QVERIFY(calistir(m, 600000));
        qInfo("%d lines in %lld ms: %d added, %d ambiguous, %d sends", satirSayisi, t.elapsed(),
              m.sayi(Sonuc::Eklendi), m.sayi(Sonuc::Belirsiz), o.sunucu.cagriSayisi(QStringLiteral("SepetEkle2")));

        std::map<int, double> beklenen; // stokno → summed quantity of its added lines
        // Every line must end decided and described; the quantities of added lines are summed per
        // stock number, merged repeats included.
        for (const siparis::Satir &x : m.satirlar()) {
            QVERIFY2(x.sonuc != Sonuc::Bekliyor && x.sonuc != Sonuc::IptalEdildi, qPrintable(x.girdi.kod));
            QVERIFY(!x.aciklama.isEmpty());
            if (x.sonuc == Sonuc::Eklendi)
                beklenen[x.stokno] += x.girdi.miktar;
        }
        QVERIFY(m.sayi(Sonuc::MiktarGecersiz) >= satirSayisi / 50);
        QVERIFY(m.sayi(Sonuc::Bulunamadi) >= satirSayisi / 50);
        QVERIFY(m.sayi(Sonuc::Eklendi) > satirSayisi / 2);
        QCOMPARE(m.hatalilar().size(), satirSayisi - m.sayi(Sonuc::Eklendi));
        // The server's cart summed by STOKNO must hold the same parts with the same sums.
        const server::ResultTable t2 = o.sunucu.yontemler().SepetVer2(o.sbilgi.CARINO);
        std::map<int, double> sepet;
        for (int r = 0; r < t2.rowCount(); ++r)
            sepet[t2.value(r, QStringLiteral("STOKNO")).toInt()] += t2.value(r, QStringLiteral("MIKTAR")).toDouble();
        QCOMPARE(sepet.size(), beklenen.size());
        for (const auto &[stokno, miktar] : beklenen)
            QCOMPARE(sepet[stokno], miktar);
    }

    // The window: pasted text, the review with its filter, a candidate chosen by Enter, the
    // failed lines saved and read back, a file opened; Escape closes only when idle.
    void pencere()
    {
        SepetOrtami o;
        katalogKur(o);
        o.oturumAc();
        int yenilendi = 0;
        // The callback counts the cart reloads the window asks for, one per finished run.
        THizliSiparis w(THizliSiparisBaglami{o.bagc, o.sbilgi, [&] { ++yenilendi; }});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.SepeteEkle->isEnabled());
        QCOMPARE(w.ilerleme->text(), QString()); // no count before a run
        // Ctrl+V with the focus elsewhere pastes into the box.
        const QString liste = QStringLiteral("Kod\tAdet\nYF-100\t2\nYF\t1\nZZ-1\t4\nKX-5\tbeş\noem777\t1");
        QGuiApplication::clipboard()->setText(liste);
        // The focus is on the review table, not the text box; the window still pastes into the
        // box.
        w.inceleme->setFocus();
        QTest::keyClick(w.inceleme, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.metinKutusu->toPlainText(), liste);
        QVERIFY(w.SepeteEkle->isEnabled());
        QSignalSpy bitti(&w.motor(), &HizliSiparis::bitti);
        QTest::mouseClick(w.SepeteEkle, Qt::LeftButton);
        QVERIFY(bitti.wait(20000));
        QCOMPARE(yenilendi, 1);
        QCOMPARE(w.ilerleme->value(), w.ilerleme->maximum());
        // The counter reads 4 / 4 while the summary covers all 5 list lines; the "Kod\tAdet"
        // header is not among them.
        QCOMPARE(w.ilerleme->text(), QStringLiteral("4 / 4 satır"));
        QCOMPARE(w.ozet->text(),
                 QStringLiteral("5 satır: 2 eklendi, 1 belirsiz, 1 bulunamadı, 1 miktar geçersiz"));
        QVERIFY(!w.SepeteEkle->isEnabled()); // the same list is not sent twice
        resimKaydet(&w, QStringLiteral("hizli-inceleme"));

        QAbstractItemModel *v = w.inceleme->model();
        // Failed lines are the ambiguous, the unknown and the bad-quantity ones: 3 rows.
        w.sonucFiltresi->setCurrentIndex(1); // "Hatalı Satırlar"
        QCOMPARE(v->rowCount(), 3);
        w.sonucFiltresi->setCurrentIndex(3); // "Belirsiz Satırlar"
        QCOMPARE(v->rowCount(), 1);
        QCOMPARE(v->index(0, 1).data().toString(), QStringLiteral("YF"));

        // Enter on the ambiguous line: the chooser, the second candidate.
        bool secildi = false;
        // Only the candidate chooser is answered; any other dialog is rejected. Row 1 of the
        // candidates is taken.
        o.kayit.onNextDialog([&](QDialog &d) {
            auto *s = qobject_cast<TAdaySecici *>(&d);
            if (!s)
                return int(QDialog::Rejected);
            d.show();
            resimKaydet(&d, QStringLiteral("hizli-adaylar"));
            s->adaylar->setCurrentCell(1, 0);
            secildi = true;
            return int(QDialog::Accepted);
        });
        w.inceleme->setFocus();
        w.inceleme->setCurrentIndex(v->index(0, 0));
        // Return on the ambiguous row opens the chooser; accepting it starts a run for that line.
        QTest::keyClick(w.inceleme, Qt::Key_Return);
        QVERIFY(secildi);
        QVERIFY(bitti.wait(20000));
        QCOMPARE(yenilendi, 2);
        QCOMPARE(v->rowCount(), 0); // nothing ambiguous any more
        QCOMPARE(w.motor().satirlar()[1].sonuc, Sonuc::Eklendi);

        // The failed lines as a sheet, read back.
        QTemporaryDir dir;
        // The save dialog is answered with a name without extension; the sheet is then read as
        // hatalar.xlsx.
        o.kayit.saveAnswers << dir.filePath(QStringLiteral("hatalar"));
        QTest::mouseClick(w.HatalilariKaydet, Qt::LeftButton);
        const siparis::OkunanListe geri = siparis::DosyaOku(dir.filePath(QStringLiteral("hatalar.xlsx")));
        QStringList kodlar;
        for (const siparis::ListeSatiri &s : geri.satirlar)
            kodlar << s.kod;
        // With the YF line resolved, only the unknown ZZ-1 and the bad-quantity KX-5 remain
        // failed.
        QCOMPARE(kodlar, (QStringList{"ZZ-1", "KX-5"}));

        // That sheet dropped on the window becomes the list.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("hatalar.xlsx")))});
        // The drag must be accepted on entry before the drop is sent.
        QDragEnterEvent giris(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&w, &giris);
        QVERIFY(giris.isAccepted());
        QDropEvent birak(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&w, &birak);
        QCOMPARE(w.kaynak->text(), QStringLiteral("Dosya: hatalar.xlsx (2 satır)"));
        QCOMPARE(w.motor().satirlar().size(), 2);

        // A file opened: its lines wait in the review until "Sepete Ekle".
        QFile f(dir.filePath(QStringLiteral("liste.csv")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A semicolon list with a header and CRLF line ends.
        f.write("Stok Kodu;Miktar\r\nKX-5;3\r\n");
        f.close();
        o.kayit.openAnswers << f.fileName();
        QTest::mouseClick(w.DosyaAc, Qt::LeftButton);
        QCOMPARE(w.kaynak->text(), QStringLiteral("Dosya: liste.csv (1 satır)"));
        QCOMPARE(w.motor().satirlar().size(), 1);
        QVERIFY(w.SepeteEkle->isEnabled());
        QTest::mouseClick(w.SepeteEkle, Qt::LeftButton);
        QVERIFY(w.motor().calisiyor());
        // While the engine runs, Escape only cancels; once idle, the second Escape closes the
        // window.
        QTest::keyClick(&w, Qt::Key_Escape); // cancels, does not close
        QVERIFY(w.isVisible());
        QVERIFY(bitti.wait(20000));
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    // The cart tab's button opens the window; a run reloads the cart page.
    void sepetDugmesi()
    {
        SepetOrtami o;
        katalogKur(o);
        o.oturumAc();
        TSepetSayfasi &sayfa = o.sayfaKur();
        sayfa.ssepetShow();
        QCOMPARE(sayfa.HizliSiparisBtn->text(), QStringLiteral("Hızlı Sipariş"));
        bool acildi = false;
        // The hook drives the window itself: it types two lines, sends them, waits for the run and
        // rejects; the page still reloads afterwards.
        o.kayit.onNextDialog([&](QDialog &d) {
            auto *w = qobject_cast<THizliSiparis *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            acildi = w->windowTitle() == QStringLiteral("Hızlı Sipariş");
            w->metinKutusu->setPlainText(QStringLiteral("YF-100\t2\nKX-5\t1"));
            QSignalSpy bitti(&w->motor(), &HizliSiparis::bitti);
            w->SepeteEkle->click();
            bitti.wait(20000);
            return int(QDialog::Rejected);
        });
        sayfa.HizliSiparisBtn->click();
        QVERIFY(acildi);
        QCOMPARE(sayfa.sepet.RecordCount(), 2);
        QCOMPARE(o.baslik, QStringLiteral("2=Sepet"));
    }
};

QTEST_MAIN(TestHizliSiparis)
#include "tst_hizlisiparis.moc"
