// Sending an order from the cart tab: delivery and cargo choices, the four checks, the summary
// in the confirmation dialog, a saved order and a refused one.

#include "sepetortami.h"

#include "ordering/tonaysip.h"
#include "ordering/tradiogrubu.h"
#include "platform/widgets/theme.h"
#include "session/sepettoplam.h"
#include "support/resimkaydet.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>

namespace {

const QString kUyariBasligi = QStringLiteral("Uyarı");

struct Onay {
    bool gosterildi = false;
    QString baslik;
    QString ozet;
    QString uyari;
};

// Answers the next dialog, which must be the confirmation, with "Evet" or "Hayır".
void onayla(SepetOrtami &o, Onay &onay, bool evet, const std::function<void()> &sirasinda = {})
{
    // The handler keeps Onay by reference, and evet and sirasinda by value; sirasinda runs while
    // the dialog is still open, before it is answered.
    o.kayit.onNextDialog([&onay, evet, sirasinda](QDialog &d) {
        auto &dlg = dynamic_cast<TONAYSIP &>(d);
        onay.gosterildi = true;
        onay.baslik = dlg.windowTitle();
        // Label2 holds the order summary text and Label3 the balance warning.
        onay.ozet = dlg.Label2->text();
        onay.uyari = dlg.Label3->text();
        if (sirasinda)
            sirasinda();
        (evet ? dlg.Button1 : dlg.Button2)->click();
        return d.result();
    });
}

} // namespace

class TestSiparis : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kontroller_data()
    {
        QTest::addColumn<bool>("satirVar");
        QTest::addColumn<bool>("secili");
        // Only the first n of "Gel Al" and "Kargo ile Gönderim" are created: 0 none, 1 only "Gel
        // Al", 2 both.
        QTest::addColumn<int>("teslimTuru");  // delivery types on the server
        QTest::addColumn<int>("firma");       // firms of the cargo type
        QTest::addColumn<bool>("turTikla");   // cargo type clicked
        QTest::addColumn<bool>("tekrarGoster"); // the tab shown again after the click
        QTest::addColumn<QString>("uyari");

        // The warning texts are compared exactly, trailing space and double space included.
        QTest::newRow("empty cart") << false << false << 2 << 1 << true << false << "Gönderilecek Parça Yok ";
        QTest::newRow("nothing marked") << true << false << 2 << 1 << true << false << "Gönderilecek Parça Yok ";
        QTest::newRow("no delivery type") << true << true << 0 << 1 << true << false
                                          << "Lütfen Teslim Durumu Seçiniz !";
        QTest::newRow("no cargo type") << true << true << 2 << 1 << false << false << "Lütfen Kargo Türünü Seçiniz !";
        QTest::newRow("cargo type cleared by showing again")
            << true << true << 2 << 1 << true << true << "Lütfen Kargo Türünü Seçiniz !";
        // With two firms none is chosen by itself, so the firm check fails, and kargocombo is
        // expected to take the focus.
        QTest::newRow("no firm of two") << true << true << 1 << 2 << true << false << "Lütfen Kargo  Seçiniz !";
    }

    void kontroller()
    {
        QFETCH(bool, satirVar);
        QFETCH(bool, secili);
        QFETCH(int, teslimTuru);
        QFETCH(int, firma);
        QFETCH(bool, turTikla);
        QFETCH(bool, tekrarGoster);
        QFETCH(QString, uyari);
        SepetOrtami o;
        using Satirlar = std::vector<std::pair<QString, double>>;
        // An empty Satirlar opens the session with an empty cart.
        o.oturumAc(satirVar ? Satirlar{{"A1", 1}} : Satirlar{});
        if (!secili)
            o.sql(QStringLiteral("UPDATE sepet SET sec = 0"));
        o.teslimTurleri(QStringList({"Gel Al", "Kargo ile Gönderim"}).mid(0, teslimTuru));
        QList<QPair<QString, QString>> firmalar{{QStringLiteral("Aras"), QString()}, {QStringLiteral("MNG"), QString()}};
        // As with the delivery types, mid keeps the first n firms: "Aras" for 1, "Aras" and "MNG"
        // for 2.
        o.kargoTuru(QStringLiteral("Alıcı Ödemeli"), firmalar.mid(0, firma));
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        // The window is made active so the focus check on kargocombo can hold.
        QApplication::setActiveWindow(&s);
        s.ssepetShow();
        if (turTikla)
            s.Panel4->boxkargo->Dugme(0)->click();
        if (tekrarGoster)
            s.ssepetShow();
        // Button1 has the focus before the click, so kargocombo can only hold the focus afterwards
        // if the checks moved it there.
        s.Panel4->Button1->setFocus();

        QTest::mouseClick(s.Panel4->Button1, Qt::LeftButton);
        const auto m = o.kayit.messages();
        // Exactly one dialog, the warning, is shown, so the confirmation never opens when a check
        // fails.
        QCOMPARE(o.kayit.shown().size(), 1); // the warning and no confirmation
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].text, uyari);
        QCOMPARE(m[0].title, kUyariBasligi);
        QCOMPARE(m[0].buttons, QStringList({"Tamam"}));
        QCOMPARE(s.Panel4->kargocombo->hasFocus(), uyari == QStringLiteral("Lütfen Kargo  Seçiniz !"));
        // A failed check stops before the order reaches the server.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SiparisKaydet")), 0);
    }

    void turlerVeFirmalar()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 1}});
        o.teslimTurleri({QStringLiteral("Gel Al")});
        // The cargo type's returned id is expected as the Kimlik of the first radio button.
        const int tek = o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"),
                                    {{QStringLiteral("Yurtiçi"), QStringLiteral("16:00'dan sonra ertesi gün")}});
        o.kargoTuru(QStringLiteral("Alıcı Ödemeli"),
                    {{QStringLiteral("MNG"), QStringLiteral("Desi alıcıya aittir.")},
                     {QStringLiteral("Aras"), QString()}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        // With a single delivery type, it is already chosen when the tab is shown.
        QCOMPARE(s.Panel4->teslimbox->ItemIndex(), 0); // the only delivery type
        QCOMPARE(s.Panel4->teslimbox->Metin(0), QStringLiteral("Gel Al"));
        QCOMPARE(s.Panel4->boxkargo->Kimlik(0), tek);

        // One firm: chosen at once with its warning.
        s.Panel4->boxkargo->Dugme(0)->click();
        // The combo holds a blank entry followed by the one firm; that firm is selected by itself
        // and its warning is shown.
        QCOMPARE(s.Panel4->kargocombo->count(), 2);
        QCOMPARE(s.Panel4->kargocombo->itemText(0), QStringLiteral(" "));
        QCOMPARE(s.Panel4->kargocombo->currentText(), QStringLiteral("Yurtiçi"));
        QCOMPARE(s.Panel4->uyarikargo->text(), QStringLiteral("16:00'dan sonra ertesi gün"));

        // Two firms: none chosen; choosing one shows its warning, the blank clears it.
        s.Panel4->boxkargo->Dugme(1)->click();
        // Two firms after the blank give three entries, with nothing selected and no warning
        // shown.
        QCOMPARE(s.Panel4->kargocombo->count(), 3);
        QCOMPARE(s.Panel4->kargocombo->currentIndex(), -1);
        QCOMPARE(s.Panel4->uyarikargo->text(), QString());
        const int mng = s.Panel4->kargocombo->findText(QStringLiteral("MNG"));
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would do.
        s.Panel4->kargocombo->setCurrentIndex(mng);
        Q_EMIT s.Panel4->kargocombo->activated(mng);
        QCOMPARE(s.Panel4->uyarikargo->text(), QStringLiteral("Desi alıcıya aittir."));
        s.Panel4->kargocombo->setCurrentIndex(0);
        Q_EMIT s.Panel4->kargocombo->activated(0);
        QCOMPARE(s.Panel4->uyarikargo->text(), QString());

        // Showing the tab again keeps the firms but clears the cargo type.
        s.ssepetShow();
        // The cargo type goes back to none while the firms from the last click stay in the combo.
        QCOMPARE(s.Panel4->boxkargo->ItemIndex(), -1);
        QCOMPARE(s.Panel4->kargocombo->count(), 3);
        QVERIFY(o.kayit.messages().isEmpty());
    }

    void enterGonderir_data()
    {
        QTest::addColumn<QString>("odak");
        QTest::addColumn<bool>("onay");  // the confirmation opens
        QTest::addColumn<bool>("excel"); // the export asks for a file
        // The names are object names found with findChild, such as the first radio button of
        // teslimbox.
        QTest::newRow("delivery type") << "teslimbox_0" << true << false;
        QTest::newRow("cargo type") << "boxkargo_0" << true << false;
        QTest::newRow("cargo firm") << "kargocombo" << true << false;
        // Enter on Button2 presses it instead, so the Excel export asks for a file and no
        // confirmation opens.
        QTest::newRow("Excel Kaydet") << "Button2" << false << true;
        // In the note, Enter adds a line break at the cursor, which was moved to the end, so
        // "acele" becomes "acele\n".
        QTest::newRow("note: a line break") << "aciklamagir" << false << false;
    }

    // Enter in the order panel is "Gönder", except on another button and in the note.
    void enterGonderir()
    {
        QFETCH(QString, odak);
        QFETCH(bool, onay);
        QFETCH(bool, excel);
        SepetOrtami o;
        o.oturumAc({{"A1", 2}});
        o.teslimTurleri({QStringLiteral("Gel Al")});
        o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"), {{QStringLiteral("Yurtiçi"), QString()}});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        QApplication::setActiveWindow(&s);
        s.ssepetShow();
        s.Panel4->boxkargo->Dugme(0)->click();
        s.Panel4->aciklamagir->setPlainText(QStringLiteral("acele"));
        s.Panel4->aciklamagir->moveCursor(QTextCursor::End);
        Onay sonuc;
        // Only the rows that expect the confirmation queue a handler for it, and that handler
        // answers "Hayır".
        if (onay)
            onayla(o, sonuc, false);
        auto *w = s.Panel4->findChild<QWidget *>(odak);
        QVERIFY(w);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(sonuc.gosterildi, onay);
        QCOMPARE(o.kayit.saveRequests().size(), excel ? 1 : 0);
        QCOMPARE(o.kayit.shown().size(), onay ? 1 : 0);
        QCOMPARE(s.Panel4->aciklamagir->toPlainText(),
                 odak == QStringLiteral("aciklamagir") ? QStringLiteral("acele\n") : QStringLiteral("acele"));
        // No path sends an order: either it is declined or no confirmation is opened.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SiparisKaydet")), 0);
    }

    // A cargo type chosen by a screen reader's action loads its firms as a click does; choosing
    // the chosen type again loads them again.
    void kargoTuruErisilebilir()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 1}});
        o.teslimTurleri({QStringLiteral("Gel Al")});
        const int tur = o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"), {{QStringLiteral("Yurtiçi"), QStringLiteral("Pazar yok")}});
        TSepetSayfasi &s = o.sayfaKur();
        s.show();
        s.ssepetShow();
        // Takes the interface of the first cargo type's radio button and runs its first action,
        // whatever it is named.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(s.Panel4->boxkargo->Dugme(0));
        QVERIFY(a && a->actionInterface());
        const QStringList eylemler = a->actionInterface()->actionNames();
        QVERIFY(!eylemler.isEmpty());
        a->actionInterface()->doAction(eylemler.first());
        QTRY_COMPARE(s.Panel4->kargocombo->count(), 2);
        QCOMPARE(s.Panel4->kargocombo->currentText(), QStringLiteral("Yurtiçi"));
        QCOMPARE(s.Panel4->uyarikargo->text(), QStringLiteral("Pazar yok"));
        // The firms are fetched from the server once per choice of cargo type.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("KargolarVer")), 1);

        // A second firm is added for the same type directly in the database; clicking the type
        // that is already chosen fetches the firms again, so the combo grows to three and the call
        // count reaches 2.
        o.sql(QStringLiteral("INSERT INTO kargo_firmalari (kargoturu, adi, uyari) VALUES (?, 'MNG', '') RETURNING sirano"),
              {tur});
        s.Panel4->boxkargo->Dugme(0)->click();
        QCOMPARE(s.Panel4->kargocombo->count(), 3);
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("KargolarVer")), 2);
    }

    void siparisVerilir()
    {
        SepetOrtami o;
        o.oturumAc({{"A1", 2}, {"B2", 3}, {"C3", 1}});
        // The third line is unmarked and the second is set to 10 %: 200 at 20 % is 240 and 300 at
        // 10 % is 330, together 570,00.
        o.sql(QStringLiteral("UPDATE sepet SET sec = 0 WHERE sirano = ?"), {o.siranolar[2]});
        o.sql(QStringLiteral("UPDATE sepet SET kdv = 10 WHERE sirano = ?"), {o.siranolar[1]});
        // The overdue debt fills the warning that the confirmation's Label3 must repeat.
        o.vadesiGecmisBorc();
        const QList<int> teslim = o.teslimTurleri({QStringLiteral("Gel Al"), QStringLiteral("Kargo ile Gönderim")});
        const int tur =
            o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"), {{QStringLiteral("Yurtiçi Hızlı Kargo"), QString()}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        QTRY_VERIFY(!s.lbluyarbakiye->text().isEmpty());
        s.Panel4->boxkargo->Dugme(0)->click();
        s.Panel4->aciklamagir->setPlainText(QStringLiteral("Öğleden önce\nlütfen"));

        Onay onay;
        // While the dialog is open, a themed copy with the same texts is shown and saved as an
        // image; the real dialog is still answered "Evet".
        onayla(o, onay, true, [&] {
            // A look at the confirmation as the user sees it.
            widgets::applyTheme(*qApp);
            TONAYSIP kopya(&s);
            kopya.Label2->setText(onay.ozet);
            kopya.Label3->setText(onay.uyari);
            kopya.show();
            if (QTest::qWaitForWindowExposed(&kopya))
                resimKaydet(&kopya, QStringLiteral("onay"));
        });
        QTest::mouseClick(s.Panel4->Button1, Qt::LeftButton);
        QVERIFY(onay.gosterildi);
        QCOMPARE(onay.baslik, QStringLiteral("Sipariş Onay"));
        // The note's \n is sent on as \r\n, and the amount includes VAT at each line's own rate.
        QCOMPARE(onay.ozet, QStringLiteral("Kullanıcı: ") + o.sbilgi.ADI + QStringLiteral("\r\nCari     : ")
                                + o.sbilgi.CariAdi
                                + QStringLiteral("\r\nTeslim   : Kargo ile Gönderim\r\n"
                                                 "Kargo    : Anlaşmalı Kargo\r\n"
                                                 "Tutar    : 570,00\r\n"
                                                 "Kargo    : Yurtiçi Hızlı Kargo\r\n"
                                                 "Açıklama : Öğleden önce\r\nlütfen"));
        QCOMPARE(onay.uyari, s.lbluyarbakiye->text());

        const auto m = o.kayit.messages();
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].title, QStringLiteral("Bilgi"));
        QCOMPARE(m[0].text, QStringLiteral("Siparişiniz Gönderildi !"));
        // The ordered lines left the cart; the unmarked one stays.
        QCOMPARE(o.baslik, QStringLiteral("1=Sepet"));
        QCOMPARE(o.toplamlar().last(), QStringLiteral("0,00"));
        // After sending, the note is empty, the only cargo type is chosen and its firm sits at
        // index 1, after the blank.
        QCOMPARE(s.Panel4->aciklamagir->toPlainText(), QString());
        QCOMPARE(s.Panel4->boxkargo->ItemIndex(), 0);
        QCOMPARE(s.Panel4->kargocombo->currentIndex(), 1);

        // Exactly one order matches the cari, the second delivery type, the cargo type, the note
        // with CRLF, the user and that type's firm.
        QCOMPARE(o.sql(QStringLiteral("SELECT count(*) FROM siparisler WHERE carino = ? AND teslimid = ? AND kargoid = ?"
                                      " AND aciklama = ? AND verenid = ? AND kargofirma = (SELECT sirano FROM"
                                      " kargo_firmalari WHERE kargoturu = ?)"),
                       {o.sbilgi.CARINO, teslim[1], tur, QStringLiteral("Öğleden önce\r\nlütfen"), o.sbilgi.Sirano, tur})
                     .toInt(),
                 1);
        // Only the two marked lines are saved as order lines.
        QCOMPARE(o.sql(QStringLiteral("SELECT count(*) FROM siparis_satirlari")).toInt(), 2);
        // The confirmed amount is the one the server books: 200 at 20 %, 300 at 10 %.
        const server::ResultTable siparisler = o.sunucu.yontemler().OncekiSiparisler(o.sbilgi.CARINO);
        QCOMPARE(siparisler.rowCount(), 1);
        QCOMPARE(TutarYazisi(siparisler.value(0, QStringLiteral("TUTAR")).toDouble()), QStringLiteral("570,00"));
    }

    void gonderilmez_data()
    {
        QTest::addColumn<int>("durum"); // 0 "Hayır", 1 refused by the server, 2 no connection
        QTest::addColumn<QStringList>("mesajlar");
        QTest::newRow("Hayır") << 0 << QStringList();
        QTest::newRow("refused by the server") << 1 << QStringList({"Sipariş Göndermede Hata"});
        // With no connection, the connection message comes first and is followed by the send
        // error.
        QTest::newRow("no connection")
            << 2 << QStringList({"Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!", "Sipariş Göndermede Hata"});
    }

    void gonderilmez()
    {
        QFETCH(int, durum);
        QFETCH(QStringList, mesajlar);
        SepetOrtami o;
        o.oturumAc({{"A1", 2}});
        o.teslimTurleri({QStringLiteral("Gel Al")});
        o.kargoTuru(QStringLiteral("Anlaşmalı Kargo"), {{QStringLiteral("Yurtiçi"), QString()}});
        TSepetSayfasi &s = o.sayfaKur();
        s.ssepetShow();
        s.Panel4->boxkargo->Dugme(0)->click();
        s.Panel4->aciklamagir->setPlainText(QStringLiteral("acele"));
        // The number of cart loads so far, used to show that a failed send does not reload the
        // cart.
        const int yuklemeler = o.sunucu.cagriSayisi(QStringLiteral("SepetVer2"));

        Onay onay;
        onayla(o, onay, durum != 0, [&] {
            // With every line unmarked after the confirmation appeared, the server receives
            // SiparisKaydet once and refuses it.
            if (durum == 1) // another session unmarked the line meanwhile
                o.sql(QStringLiteral("UPDATE sepet SET sec = 0"));
            if (durum == 2)
                o.sunucu.baglantilariReddet(true);
        });
        QTest::mouseClick(s.Panel4->Button1, Qt::LeftButton);
        QVERIFY(onay.gosterildi);
        QCOMPARE(o.kayit.messageTexts(), mesajlar);
        if (!mesajlar.isEmpty())
            QCOMPARE(o.kayit.messages().last().title, QStringLiteral("Hata"));
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SiparisKaydet")), durum == 1 ? 1 : 0);
        // Nothing changes on the client.
        QCOMPARE(o.sunucu.cagriSayisi(QStringLiteral("SepetVer2")), yuklemeler);
        QCOMPARE(o.baslik, QStringLiteral("1=Sepet"));
        QCOMPARE(s.Panel4->aciklamagir->toPlainText(), QStringLiteral("acele"));
        o.sunucu.baglantilariReddet(false);
        // In no case is an order stored.
        QCOMPARE(o.sql(QStringLiteral("SELECT count(*) FROM siparisler")).toInt(), 0);
    }
};

QTEST_MAIN(TestSiparis)
#include "tst_siparis.moc"
