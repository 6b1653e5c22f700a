// The cart tab against the in-process server: loading, totals, marks, changing and deleting
// lines, the overdue warning, column sizing, role columns and the Excel export.

#include "sepetortami.h"

#include "catalogue/tstokayarinti.h"
#include "ordering/tradiogrubu.h"
#include "platform/grid/gridfixture.h"
#include "platform/widgets/theme.h"
#include "support/resimkaydet.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// Message the recorder shows for a failed connection, compared verbatim.
const QString kBaglantiYok = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");

// Walks the dataset from First to Eof collecting SEC; the cursor is left past the last row.
QList<int> yerelSecimler(data::ClientDataSet &ds)
{
    QList<int> out;
    const data::Field &sec = ds.FieldByName(QStringLiteral("SEC"));
    for (ds.First(); !ds.Eof(); ds.Next())
        out << sec.AsInteger();
    return out;
}

} // namespace

class TestSepetSayfasi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void yukleme()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        o.sql(QStringLiteral("UPDATE sepet SET sec = 0 WHERE sirano = ?"), {o.siranolar[2]});
        o.sql(QStringLiteral("UPDATE sepet SET isk1 = 15 WHERE sirano = ?"), {o.siranolar[1]});
        o.vadesiGecmisBorc();
        o.teslimTurleri({QStringLiteral("Gel Al"), QStringLiteral("Kargo ile Gönderim"), QStringLiteral("Servis")});
        o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"), {{QStringLiteral("Hızlı Kargo"), QString()}});
        TSepetSayfasi &s = o.sayfaKur();
        // Before the first load the total labels still show their captions.
        QCOMPARE(o.toplamlar(), QStringList({"Aratoplam:", "İndirim Toplam:", "İndirim Toplam:", "Vergi:",
                                             "Genel Toplam:"}));

        s.ssepetShow();
        QCOMPARE(o.baslik, QStringLiteral("3=Sepet"));
        QCOMPARE(s.sepet.RecordCount(), 3);
        // Marked: 2 × 100 and 3 × 100 with 15 % off; the unmarked line counts only in the footer.
        QCOMPARE(o.toplamlar(), QStringList({"500,00", "45,00", "455,00", "91,00", "546,00"}));
        // The quantity footer counts every line, 2 + 3 + 1 = 6, the unmarked one too.
        QCOMPARE(s.cxGrid2->footerText(QStringLiteral("MIKTAR")), QStringLiteral("6,00"));
        // The footer of this column holds the line count, 3.
        QCOMPARE(s.cxGrid2->footerValue(QStringLiteral("VERILISTARIHI")).toInt(), 3);
        QCOMPARE(s.sepet.FieldByName(QStringLiteral("TUTAR")).DisplayFormat(), QStringLiteral("#,###,##0.00"));

        // The three delivery types come in insertion order and the second one is preselected; the
        // cargo box holds one choice with none selected.
        QCOMPARE(s.Panel4->teslimbox->Sayi(), 3);
        QCOMPARE(s.Panel4->teslimbox->ItemIndex(), 1);
        QCOMPARE(s.Panel4->boxkargo->Sayi(), 1);
        QCOMPARE(s.Panel4->boxkargo->ItemIndex(), -1);

        // The expected warning is asked of the server directly; the page fills its label in the
        // background, hence QTRY, and shows no message box.
        const QString uyari = o.sunucu.yontemler().CariVadeGunGecmismiBul(o.sbilgi.CARINO);
        QVERIFY(!uyari.isEmpty());
        QTRY_COMPARE(s.lbluyarbakiye->text(), uyari);
        QVERIFY(o.kayit.messages().isEmpty());

        // Showing again clears the warning until it arrives again, and the delivery choice resets.
        s.Panel4->teslimbox->SetItemIndex(0);
        s.ssepetShow();
        QCOMPARE(s.Panel4->teslimbox->ItemIndex(), 1);
        QTRY_COMPARE(s.lbluyarbakiye->text(), uyari);
    }

    void bosSepet()
    {
        SepetOrtami o;
        o.oturumAc();
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        QCOMPARE(o.baslik, QStringLiteral("0=Sepet"));
        QCOMPARE(o.toplamlar(), QStringList({"0,00", "0,00", "0,00", "0,00", "0,00"}));
        // An empty cart leaves no delivery type selected.
        QCOMPARE(s.Panel4->teslimbox->ItemIndex(), -1);
        // The overdue check runs in the background; once it is done the label must still be empty
        // for this account.
        QTRY_VERIFY(waitForBackgroundWork(0));
        QCOMPARE(s.lbluyarbakiye->text(), QString());
    }

    void sunucuYok()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 1}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        QCOMPARE(o.baslik, QStringLiteral("1=Sepet"));
        o.baslik.clear();
        // From here every call through bagc fails.
        o.sunucu.baglantilariReddet(true);
        s.ssepetShow();
        // The grid keeps what it had; one message per call that needed the connection.
        QCOMPARE(s.sepet.RecordCount(), 1);
        QCOMPARE(o.baslik, QString());
        // Two calls of the show needed the connection and each reported its failure once.
        QCOMPARE(o.kayit.messageTexts(), QStringList({kBaglantiYok, kBaglantiYok}));
        QTRY_VERIFY(waitForBackgroundWork(0));
        QCOMPARE(s.lbluyarbakiye->text(), QString());
    }

    void isaretler()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        // Reloads so far; toggling a mark must not add any.
        const int yuklemeler = o.sunucu.cagriSayisi(QStringLiteral("SepetVer2"));

        // A double-click on "Seç" toggles the mark at once, without a dialog or a reload.
        o.ciftTikla(0, QStringLiteral("SEC"));
        QCOMPARE(yerelSecimler(s.sepet), QList<int>({0, 1, 1}));
        QCOMPARE(o.sunucuSecimleri(), QList<int>({0, 1, 1}));
        QCOMPARE(o.toplamlar().last(), QStringLiteral("480,00"));
        o.ciftTikla(0, QStringLiteral("SEC"));
        QCOMPARE(o.sunucuSecimleri(), QList<int>({1, 1, 1}));
        QCOMPARE(o.toplamlar().last(), QStringLiteral("720,00"));
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetVer2")), yuklemeler);
        QVERIFY(o.kayit.shown().isEmpty());

        // Select all / none: one call per line whatever its mark, then the search box.
        o.araedit.setText(QStringLiteral("FREN"));
        const int secimler = o.sunucu.cagriSayisi(QStringLiteral("SepetSecimGuncelle"));
        QTest::mouseClick(s.Button5, Qt::LeftButton);
        // The marks are stored in the background; the lines and the order panel wait.
        QVERIFY(s.isaretleniyor());
        QVERIFY(!s.cxGrid2->isEnabled() && !s.Button4->isEnabled() && !s.Panel4->isEnabled());
        QTRY_VERIFY(!s.isaretleniyor());
        QVERIFY(s.cxGrid2->isEnabled() && s.Button4->isEnabled() && s.Panel4->isEnabled());
        QCOMPARE(yerelSecimler(s.sepet), QList<int>({0, 0, 0}));
        QCOMPARE(o.sunucuSecimleri(), QList<int>({0, 0, 0}));
        QCOMPARE(o.toplamlar(), QStringList({"0,00", "0,00", "0,00", "0,00", "0,00"}));
        QCOMPARE(o.araedit.selectedText(), QStringLiteral("FREN"));
        QTest::mouseClick(s.Button4, Qt::LeftButton);
        QTRY_VERIFY(!s.isaretleniyor());
        QCOMPARE(yerelSecimler(s.sepet), QList<int>({1, 1, 1}));
        QCOMPARE(o.sunucuSecimleri(), QList<int>({1, 1, 1}));
        // Unmark all then mark all makes 3 + 3 = 6 calls, one per line whatever its mark.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetSecimGuncelle")), secimler + 6);
        QCOMPARE(o.toplamlar().last(), QStringLiteral("720,00"));
    }

    // The cart loaded again and the page closed while the marks are being stored.
    void isaretlerSurerken()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        o.sql(QStringLiteral("UPDATE sepet SET sec = 0"), {});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        // The first run is still going when Button5 is clicked, so that click is dropped, and
        // reloading the cart meanwhile does not lose the marks the run stores.
        QTest::mouseClick(s.Button4, Qt::LeftButton);
        QTest::mouseClick(s.Button5, Qt::LeftButton); // ignored while the first run lasts
        s.SepetiYukle();
        QTRY_VERIFY(!s.isaretleniyor());
        QCOMPARE(yerelSecimler(s.sepet), QList<int>({1, 1, 1}));
        QCOMPARE(o.sunucuSecimleri(), QList<int>({1, 1, 1}));
        QCOMPARE(o.toplamlar().last(), QStringLiteral("720,00"));

        QTest::mouseClick(s.Button5, Qt::LeftButton);
        // The page is destroyed while its unmark run is going; the run still completes on the
        // server once the background work is waited for.
        o.sayfa.reset();
        QVERIFY(waitForBackgroundWork(10000));
        QCoreApplication::processEvents();
        QCOMPARE(o.sunucuSecimleri(), QList<int>({0, 0, 0}));
    }

    void isaretSaklanamaz_data()
    {
        QTest::addColumn<QString>("islem"); // "Seç" double-click on line 2, or a button
        QTest::addColumn<bool>("baglantiYok");
        // Each action runs once with connections refused and once with the mark call failing on
        // the server.
        for (const char *islem : {"Seç", "Button4", "Button5"}) {
            QTest::addRow("%s, no connection", islem) << QString::fromLatin1(islem) << true;
            QTest::addRow("%s, server error", islem) << QString::fromLatin1(islem) << false;
        }
    }

    // A mark the server did not store is not shown: the grid, the totals and an order keep the
    // server's marks, and the failure is shown once.
    void isaretSaklanamaz()
    {
        QFETCH(QString, islem);
        QFETCH(bool, baglantiYok);
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        o.sql(QStringLiteral("UPDATE sepet SET sec = 0 WHERE sirano = ?"), {o.siranolar[1]});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        const QStringList toplamlar = o.toplamlar();
        const int secimler = o.sunucu.cagriSayisi(QStringLiteral("SepetSecimGuncelle"));
        if (baglantiYok)
            o.sunucu.baglantilariReddet(true);
        else
            o.sunucu.hataVer(QStringLiteral("SepetSecimGuncelle"), QStringLiteral("kilitli"));

        if (islem == QStringLiteral("Seç"))
            o.ciftTikla(1, QStringLiteral("SEC"));
        else
            QTest::mouseClick(islem == QStringLiteral("Button4") ? s.Button4 : s.Button5, Qt::LeftButton);
        QTRY_VERIFY(!s.isaretleniyor());

        // Exactly one message whatever the action: a button run stops at its first failure.
        QCOMPARE(o.kayit.messageTexts(),
                 QStringList{baglantiYok ? kBaglantiYok : QStringLiteral("Remote error: kilitli.")});
        // A refused connection never reaches the server; a server error is counted once, the
        // failing call itself.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetSecimGuncelle")) - secimler, baglantiYok ? 0 : 1);
        o.sunucu.baglantilariReddet(false);
        QCOMPARE(yerelSecimler(s.sepet), QList<int>({1, 0, 1}));
        QCOMPARE(o.sunucuSecimleri(), QList<int>({1, 0, 1}));
        QCOMPARE(o.toplamlar(), toplamlar);
    }

    void satirSil_data()
    {
        QTest::addColumn<int>("cevap");
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<int>("silmeler");
        QTest::newRow("Hayır") << int(QMessageBox::No) << "2=Sepet" << 0;
        QTest::newRow("Evet") << int(QMessageBox::Yes) << "1=Sepet" << 1;
    }

    void satirSil()
    {
        QFETCH(int, cevap);
        QFETCH(QString, baslik);
        QFETCH(int, silmeler);
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();

        // With no focused row the menu item does nothing and asks nothing.
        o.menuden("SatrSil1"); // no focused row: nothing
        QVERIFY(o.kayit.shown().isEmpty());

        QVERIFY(s.cxGrid2->setFocusedRow(1));
        // The recorder answers the coming question with the row's cevap value.
        o.kayit.answerNext(cevap);
        o.menuden("SatrSil1");
        const auto m = o.kayit.messages();
        QCOMPARE(m.first().title, QStringLiteral("Soru"));
        QCOMPARE(m.first().text, QStringLiteral("Satırı silmek istiyor musunuz "));
        QCOMPARE(m.first().buttons, QStringList({"Evet", "Hayır"}));
        // "Hayır" has the focus, so Enter alone does not delete.
        QCOMPARE(m.first().focused, QStringLiteral("Hayır"));
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetSatirSil")), silmeler);
        QCOMPARE(o.baslik, baslik);
        if (silmeler) {
            QCOMPARE(m.size(), 2);
            QCOMPARE(m.last().title, QStringLiteral("Bilgi"));
            QCOMPARE(m.last().text, QStringLiteral("Satır silindi !"));
            // After deleting the second line the cursor is on the first one.
            QCOMPARE(s.sepet.FieldByName(QStringLiteral("SIRANO")).AsInteger(), o.siranolar[0]);
        } else {
            QCOMPARE(m.size(), 1);
        }
    }

    void hepsiniSil()
    {
        SepetOrtami o;
        o.oturumAc();
        TSepetSayfasi &s = o.sayfaKur();
        // Before the first load there is no cart, and after it an empty one; neither asks
        // anything.
        o.menuden("HepsiniSil1"); // never loaded: nothing
        s.ssepetShow();
        o.menuden("HepsiniSil1"); // empty: nothing asked
        QVERIFY(o.kayit.shown().isEmpty());

        // Two lines are put straight into the server's cart, then SepetiYukle shows them.
        o.sunucu.veri().sepet(o.sbilgi.CARINO, o.sunucu.veri().stok({QStringLiteral("D4")}), 1);
        o.sunucu.veri().sepet(o.sbilgi.CARINO, o.sunucu.veri().stok({QStringLiteral("E5")}), 1);
        s.SepetiYukle();
        o.kayit.answerNext(QMessageBox::No);
        o.menuden("HepsiniSil1");
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetHepsiniSil")), 0);
        o.kayit.answerNext(QMessageBox::Yes);
        o.menuden("HepsiniSil1");
        // The question is asked twice, No and then Yes, and only the Yes is followed by the result
        // message.
        QCOMPARE(o.kayit.messageTexts(),
                 QStringList({"Tüm Sepeti Silmek İstiyor musunuz ", "Tüm Sepeti Silmek İstiyor musunuz ",
                              "Sepet Silindi !"}));
        QCOMPARE(o.kayit.messages().first().focused, QStringLiteral("Hayır"));
        QCOMPARE(o.baslik, QStringLiteral("0=Sepet"));
        QCOMPARE(o.sunucuSecimleri(), QList<int>());
    }

    void silmeReddedilir_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("mesaj");
        QTest::newRow("Satır Sil") << "SatrSil1" << "Satır silinemedi !";
        QTest::newRow("Hepsini Sil") << "HepsiniSil1" << "Sepet Silinemedi !";
    }

    // A deletion the server refuses (the account is no longer the user's) is not reported as done.
    void silmeReddedilir()
    {
        QFETCH(QString, menu);
        QFETCH(QString, mesaj);
        SepetOrtami o;
        // The cart read after the refusal still shows the lines: without the address binding,
        // which would hide the account's cart from a user who lost it.
        server::erisim::Ayarlar baglamasiz;
        // Address binding off, so the cart stays readable after the account is taken away from the
        // user.
        baglamasiz.baglama = server::erisim::BaglamaKipi::Kapali;
        o.sunucu.yontemler().bekci().setAyarlar(baglamasiz);
        o.oturumAc({{"A1", 2}, {"B2", 3}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        QVERIFY(s.cxGrid2->setFocusedRow(1));
        // The user's account number is cleared; the server then refuses the deletion.
        o.sql(QStringLiteral("UPDATE kullanicilar SET carino = 0 WHERE sirano = ?"), {o.sbilgi.Sirano});
        o.kayit.answerNext(QMessageBox::Yes);
        o.menuden(menu.toLatin1().constData());
        const auto m = o.kayit.messages();
        QCOMPARE(m.size(), 2);
        QCOMPARE(m.last().text, mesaj);
        QCOMPARE(m.last().title, QStringLiteral("Hata"));
        // Both lines stay marked on the server and the title still counts 2.
        QCOMPARE(o.sunucuSecimleri(), QList<int>({1, 1}));
        QCOMPARE(o.baslik, QStringLiteral("2=Sepet"));
    }

    void satirDegistir_data()
    {
        QTest::addColumn<bool>("onay");
        QTest::addColumn<bool>("baskasiSildi");
        QTest::addColumn<QString>("baslik");
        QTest::newRow("Sipariş ekle") << true << false << "2=Sepet";
        QTest::newRow("Vazgeç") << false << false << "2=Sepet";
        QTest::newRow("refused by the server") << true << true << "1=Sepet";
    }

    void satirDegistir()
    {
        QFETCH(bool, onay);
        QFETCH(bool, baskasiSildi);
        QFETCH(QString, baslik);
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}});
        // 10 % discount on the line the dialog edits, to be seen in the price it shows.
        o.sql(QStringLiteral("UPDATE sepet SET isk1 = 10 WHERE sirano = ?"), {o.siranolar[1]});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        const int yuklemeler = o.sunucu.cagriSayisi(QStringLiteral("SepetVer2"));
        int gosterilenAdet = 0;
        QString gosterilenKdvDahil;
        // The dialog hook reads what the change dialog shows, optionally deletes the line on the
        // server meanwhile, sets 7 pieces and confirms or cancels.
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &dlg = dynamic_cast<Tstokayarinti &>(d);
            gosterilenAdet = dlg.adet->value();
            gosterilenKdvDahil = dlg.kdvdahiltutar->text();
            if (baskasiSildi)
                o.sql(QStringLiteral("DELETE FROM sepet WHERE sirano = ?"), {o.siranolar[1]});
            dlg.adet->setValue(7);
            (onay ? dlg.ParcaliTus1 : dlg.ParcaliTus2)->click();
            return d.result();
        });
        o.ciftTikla(1, QStringLiteral("BARKOD"));
        QCOMPARE(gosterilenAdet, 3);
        // The line shows its quantity 3, and its price 100 less 10 % is 90, with 20 % VAT 108,00.
        QCOMPARE(gosterilenKdvDahil, QStringLiteral("108,00")); // 100 − 10 %, then 20 % VAT
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetGuncelle2")), onay ? 1 : 0);
        // Confirmed: reloaded whatever the server answered (twice when it took the change).
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetVer2")) - yuklemeler, !onay ? 0 : baskasiSildi ? 1 : 2);
        QCOMPARE(o.baslik, baslik);
        // Only after a taken change does the line hold 7 pieces, its discount kept at 10.
        if (onay && !baskasiSildi) {
            QVERIFY(s.sepet.Locate(QStringLiteral("SIRANO"), o.siranolar[1]));
            QCOMPARE(s.sepet.FieldByName(QStringLiteral("MIKTAR")).AsFloat(), 7.0);
            QCOMPARE(s.sepet.FieldByName(QStringLiteral("INDIRIMORANI1")).AsFloat(), 10.0);
        }
        QVERIFY(o.kayit.messages().isEmpty());
    }

    void kesirliMiktar_data()
    {
        QTest::addColumn<double>("miktar");   // on the server
        QTest::addColumn<QString>("yazilan"); // typed into the quantity box; empty: untouched
        QTest::addColumn<double>("gonderilen");
        // Quantities with fractions and a large one; only the second row types a new value.
        QTest::newRow("2,5 untouched") << 2.5 << "" << 2.5;
        QTest::newRow("2,5 changed to 3,75") << 2.5 << "3,75" << 3.75;
        QTest::newRow("0,125 untouched") << 0.125 << "" << 0.125;
        QTest::newRow("12000 untouched") << 12000.0 << "" << 12000.0;
    }

    // A quantity the whole-number box cannot hold is shown and sent as it is, never cut down.
    void kesirliMiktar()
    {
        QFETCH(double, miktar);
        QFETCH(QString, yazilan);
        QFETCH(double, gonderilen);
        SepetOrtami o;
        o.oturumAc({{"A1", 1}});
        o.sql(QStringLiteral("UPDATE sepet SET miktar = ? WHERE sirano = ?"), {miktar, o.siranolar[0]});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        double gosterilen = 0;
        o.kayit.onNextDialog([&](QDialog &d) {
            auto &dlg = dynamic_cast<Tstokayarinti &>(d);
            dlg.show();
            gosterilen = dlg.miktar();
            // The quantity box is found as the buddy of Label1; typing replaces its selected text,
            // and "3,75" is read with the Turkish decimal comma.
            auto *kutu = qobject_cast<QAbstractSpinBox *>(dlg.Label1->buddy());
            if (kutu && !yazilan.isEmpty()) {
                kutu->selectAll();
                QTest::keyClicks(kutu, yazilan);
            }
            dlg.ParcaliTus1->click();
            return d.result();
        });
        o.ciftTikla(0, QStringLiteral("BARKOD"));
        QCOMPARE(gosterilen, miktar);
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetGuncelle2")), 1);
        // The stored quantity must equal what was shown or typed, not a rounded value.
        QCOMPARE(o.sql(QStringLiteral("SELECT miktar FROM sepet WHERE sirano = ?"), {o.siranolar[0]}).toDouble(),
                 gonderilen);
    }

    void kolonGenislikleri_data()
    {
        QTest::addColumn<int>("ekran");
        QTest::addColumn<bool>("agirlikli");
        // Screen width 1152 keeps text-fitted columns; from 1153 the columns are sized by weights.
        QTest::newRow("1152: best fit") << 1152 << false;
        QTest::newRow("1153: weights") << 1153 << true;
    }

    void kolonGenislikleri()
    {
        QFETCH(int, ekran);
        QFETCH(bool, agirlikli);
        SepetOrtami o;
        o.oturumAc({{"A1", 2}});
        TSepetSayfasi &s = o.sayfaKur();
        s.setEkranGenisligi(ekran);
        s.show();
        s.ssepetShow();
        // Two resizes so the grid lays its columns out again at the final width of 1342.
        s.resize(1200, 700);
        QTRY_COMPARE(s.cxGrid2->width(), 1200);
        s.resize(1342, 700);
        QTRY_COMPARE(s.cxGrid2->width(), 1342);
        const int sec = s.cxGrid2->columnWidth(QStringLiteral("SEC"));
        const int barkod = s.cxGrid2->columnWidth(QStringLiteral("BARKOD"));
        const int aciklama = s.cxGrid2->columnWidth(QStringLiteral("STOKADI"));
        if (agirlikli) {
            // With weights, 59, 118 and 177 stand in a 1 : 2 : 3 ratio.
            QCOMPARE(sec, 59);
            QCOMPARE(barkod, 118);
            QCOMPARE(aciklama, 177);
        } else {
            // Fitted to the texts: the short code column is narrower than the weights would make it.
            QVERIFY(barkod != 118 && aciklama != 177);
            QVERIFY(sec < aciklama);
        }

        // Only weight-0 columns visible: the widths stay.
        for (const grid::Column &c : s.cxGrid2->columns())
            s.cxGrid2->setColumnVisible(c.name, c.field == QLatin1String("SIPARISNO"));
        // SIPARISNO is the one visible column and is set to 123.
        s.cxGrid2->setColumnWidth(QStringLiteral("SIPARISNO"), 123);
        s.resize(1300, 700);
        QTRY_COMPARE(s.cxGrid2->width(), 1300);
        // With weights, a resize with no weighted column visible leaves the width as set.
        if (agirlikli)
            QCOMPARE(s.cxGrid2->columnWidth(QStringLiteral("SIPARISNO")), 123);
    }

    void rolDuzeni_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("durum");
        QTest::addColumn<bool>("kalan");
        // Types 1 and 2 show both columns, 3 neither, 4 only DURUM; the chooser flag follows the
        // same visibility.
        QTest::newRow("representative 1") << 1 << true << true;
        QTest::newRow("representative 2") << 2 << true << true;
        QTest::newRow("customer 3") << 3 << false << false;
        QTest::newRow("customer 4") << 4 << true << false;
    }

    void rolDuzeni()
    {
        QFETCH(int, tip);
        QFETCH(bool, durum);
        QFETCH(bool, kalan);
        SepetOrtami o;
        TSepetSayfasi &s = o.sayfaKur();
        s.RolDuzeniUygula(tip);
        QCOMPARE(s.cxGrid2->isColumnVisible(QStringLiteral("DURUM")), durum);
        QCOMPARE(s.cxGrid2->isColumnVisible(QStringLiteral("KALAN")), kalan);
        for (const grid::Column &c : s.cxGrid2->columns()) {
            if (c.field == QLatin1String("DURUM"))
                QCOMPARE(c.chooser, durum);
            if (c.field == QLatin1String("KALAN"))
                QCOMPARE(c.chooser, kalan);
        }
    }

    void excel()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        QTemporaryDir dir;
        // The save dialog is answered with a .xls name; the export is read back as sepet.xlsx.
        o.kayit.saveAnswers << dir.filePath(QStringLiteral("sepet.xls"));
        QTest::mouseClick(s.Panel4->Button2, Qt::LeftButton);
        // The last part of the save request is its filter.
        QCOMPARE(o.kayit.saveRequests().first().last(), QStringLiteral("Excel|*.xls*"));
        QString hata;
        const QList<QStringList> satirlar = gridtest::readSheet(dir.filePath(QStringLiteral("sepet.xlsx")), &hata);
        QVERIFY2(hata.isEmpty(), qPrintable(hata));
        // Header, the two lines and the footer row: 4 rows.
        QCOMPARE(satirlar.size(), 4); // header, two lines, footer
        QCOMPARE(satirlar[0].mid(0, 4), QStringList({"Seç", "Sipariş Tarihi", "Barkod", "FinishKod"}));
        QVERIFY(satirlar[0].contains(QStringLiteral("Durum")));
        QVERIFY(!satirlar[0].contains(QStringLiteral("Kalan")));
        QCOMPARE(satirlar[1][2], QStringLiteral("A1"));
        QCOMPARE(satirlar[2][2], QStringLiteral("B2"));
        // Footer of the quantity column: 2 + 3 = 5,00.
        QCOMPARE(satirlar[3][6], QStringLiteral("5,00"));
        QVERIFY(o.kayit.messages().isEmpty());

        // A path in a folder that does not exist makes the export fail.
        o.kayit.saveAnswers << QStringLiteral("/nonexistent-folder/sepet.xls");
        QTest::mouseClick(s.Panel4->Button2, Qt::LeftButton);
        QCOMPARE(o.kayit.messages().size(), 1); // a failed export is reported
    }

    void ekranGoruntusu()
    {
        widgets::applyTheme(*qApp);
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        o.sql(QStringLiteral("UPDATE sepet SET sec = 0 WHERE sirano = ?"), {o.siranolar[2]});
        o.vadesiGecmisBorc();
        o.teslimTurleri({QStringLiteral("Gel Al"), QStringLiteral("Kargo ile Gönderim"),
                         QStringLiteral("Servis Aracı")});
        o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"),
                    {{QStringLiteral("Yurtiçi Hızlı Kargo"), QStringLiteral("16:00'dan sonra ertesi gün çıkar.")}});
        o.kargoTuru(QStringLiteral("Alıcı Ödemeli"),
                    {{QStringLiteral("Aras"), QString()}, {QStringLiteral("MNG"), QString()}});
        TSepetSayfasi &s = o.sayfaKur();
        // 1366 is over 1152, so the columns are weighted in the image.
        s.setEkranGenisligi(1366);
        s.resize(1342, 560);
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.ssepetShow();
        QTRY_VERIFY(!s.lbluyarbakiye->text().isEmpty());
        // Selects the first cargo choice so its warning is part of the image.
        s.Panel4->boxkargo->Dugme(0)->click();
        s.Panel4->aciklamagir->setPlainText(QStringLiteral("Öğleden önce teslim edilirse sevinirim."));
        s.cxGrid2->setFocusedRow(1);
        resimKaydet(&s, QStringLiteral("sepet"));
        // The page's minimum width must be at most 1000.
        QVERIFY(s.minimumSizeHint().width() <= 1000); // fits a window on a 1024-pixel screen
    }
};

QTEST_MAIN(TestSepetSayfasi)
#include "tst_sepetsayfasi.moc"
