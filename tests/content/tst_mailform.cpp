/*
 * Tests the mail form and the password-change request form against the in-process server of
 * IcerikOrtami, with a Recorder catching every message box. VirgulluMetin and MetinSatirlari turn
 * a multi-line text into comma-joined items, quoting an item when needed. Each send test fills the
 * widgets, clicks Button2 and reads the newest outbox row through sonGiden. Each refusal test
 * checks the single warning, where focus went, and that no outbox row was written. Musteri gives
 * the customer a full card and a user AHMET on computer WD-777, so the sent rows carry that ID.
 */
#include "content/tkullanicikayit.h"
#include "content/tmailform.h"
#include "icerikortami.h"

#include "platform/services/recorder.h"
#include "support/resimkaydet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The text the forms show when the server refuses connections; both refused-connection tests
// expect it.
const QString kBaglanamaz = QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!");
// Used both as the recorded disk serial and as the expected idsi and lblid value.
const QString kId = QStringLiteral("WD-777");

// A customer with a full card, logged in on the computer WD-777.
struct Musteri {
    explicit Musteri(IcerikOrtami &o, services::Recorder &kayit)
    {
        // The lblid and idsi checks below show that the forms take this computer's ID from the
        // recorder's disk serial.
        kayit.facts.diskSerial = kId;
        auto &v = o.sunucu.veri();
        v.sql(QStringLiteral("UPDATE cariler SET adres1 = 'Sanayi Sitesi 4. Blok No:12', adres2 = 'Kat 2',"
                             " ilce = 'Nilüfer', il = 'BURSA', tel1 = '0224 111 22 33', fax1 = '0224 111 22 34',"
                             " vergidairesi = 'Uludağ', vergino = '1234567890', yetkili = 'İbrahim Kaya',"
                             " email = 'info@yildiz.example' WHERE carino = ?"),
              {o.sbilgi.CARINO});
        // Registers AHMET for this customer on kId. ADI is set to the same name so that the
        // request form prefills kullaniciadi with it.
        v.kullanici(QStringLiteral("AHMET"), 0, o.sbilgi.CARINO, 0, kId);
        o.sbilgi.ADI = QStringLiteral("AHMET");
    }
};

// The last outbox row's fields by name.
QVariantMap sonGiden(IcerikOrtami &o)
{
    QVariantMap m;
    // Runs inside the store's transaction. With an empty outbox the map stays empty, and every
    // value read from it becomes an empty string.
    o.sunucu.store().transaction([&](QSqlDatabase &d) {
        QSqlQuery q(d);
        // sirano descending with LIMIT 1 picks the row added last.
        q.exec(QStringLiteral("SELECT * FROM giden_kutusu ORDER BY sirano DESC LIMIT 1"));
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                m.insert(q.record().fieldName(i), q.value(i));
    });
    return m;
}

// Counts every outbox row. Each test builds its own IcerikOrtami, so a refused send must leave 0.
int gidenSayisi(IcerikOrtami &o) { return o.sunucu.veri().sql(QStringLiteral("SELECT COUNT(*) FROM giden_kutusu")).toInt(); }

} // namespace

class TestMailForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Items are quoted when they hold a comma, a blank, a quote or a control character, and inner
    // quotes are doubled. A trailing line break adds no item, an empty line gives an empty item,
    // and \r\n counts as one break.
    void virgulluMetin_data()
    {
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("virgullu");
        QTest::newRow("plain lines") << QStringLiteral("Merhaba\nTeşekkürler") << QStringLiteral("Merhaba,Teşekkürler");
        QTest::newRow("second line with a comma") << QStringLiteral("Sipariş\n3 adet, acil")
                                                  << QStringLiteral("Sipariş,\"3 adet, acil\"");
        QTest::newRow("blank") << QStringLiteral("iki kelime") << QStringLiteral("\"iki kelime\"");
        // Example: "Özel" fiyat holds a blank and quotes, so it becomes one quoted item with each
        // inner quote doubled.
        QTest::newRow("double quote doubled") << QStringLiteral("\"Özel\" fiyat") << QStringLiteral("\"\"\"Özel\"\" fiyat\"");
        QTest::newRow("empty line is an empty item") << QStringLiteral("a\n\nb") << QStringLiteral("a,,b");
        QTest::newRow("control character") << QStringLiteral("a\tb") << QStringLiteral("\"a\tb\"");
        QTest::newRow("last line break starts no line") << QStringLiteral("a\nb\n") << QStringLiteral("a,b");
        QTest::newRow("windows line breaks") << QStringLiteral("a\r\nb") << QStringLiteral("a,b");
    }
    void virgulluMetin()
    {
        QFETCH(QString, metin);
        QFETCH(QString, virgullu);
        QCOMPARE(VirgulluMetin(MetinSatirlari(metin)), virgullu);
    }

    // The subject is checked before the text, and a whitespace-only value counts as blank. odak is
    // the objectName of the widget that must end up focused.
    void mailKontrol_data()
    {
        QTest::addColumn<QString>("baslik");
        QTest::addColumn<QString>("metin");
        QTest::addColumn<QString>("uyari");
        QTest::addColumn<QString>("odak");
        QTest::newRow("blank subject before the text") << QStringLiteral("   ") << QString() << QStringLiteral("Lütfen Başlık Giriniz !")
                                                       << QStringLiteral("baslik");
        QTest::newRow("blank text") << QStringLiteral("Sipariş") << QStringLiteral(" \n ") << QStringLiteral("Lütfen Konu Giriniz !")
                                    << QStringLiteral("konu");
    }
    void mailKontrol()
    {
        QFETCH(QString, baslik);
        QFETCH(QString, metin);
        QFETCH(QString, uyari);
        QFETCH(QString, odak);
        services::Recorder kayit;
        IcerikOrtami o;
        Tmailform f;
        f.Ac(nullptr, o.bagc, o.sbilgi);
        f.show();
        f.baslik->setText(baslik);
        f.konu->setPlainText(metin);
        f.Button2->click();
        // Exactly one box is shown. The send button stays enabled and nothing reaches the outbox.
        QCOMPARE(kayit.messageTexts(), QStringList{uyari});
        // An empty string stands for no focused widget, so a missing focus fails the comparison.
        QCOMPARE(f.focusWidget() ? f.focusWidget()->objectName() : QString(), odak);
        QVERIFY(f.Button2->isEnabled());
        QCOMPARE(gidenSayisi(o), 0);
    }

    void mailGider()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        Musteri m(o, kayit);
        Tmailform f;
        f.Ac(nullptr, o.bagc, o.sbilgi);
        QCOMPARE(f.windowTitle(), QStringLiteral("Mail Gönder"));
        // The leading blank is kept; the stored subject still starts with it.
        f.baslik->setText(QStringLiteral(" Fiyat sorusu"));
        f.konu->setPlainText(QStringLiteral("Merhaba,\nFB-10441 için fiyat"));
        f.show();
        resimKaydet(&f, QStringLiteral("mailform"));
        f.Button2->click();
        // Button2 is disabled right after the click while the send runs in the background. QTRY
        // then waits until the answer enables it again.
        QVERIFY(!f.Button2->isEnabled());
        QTRY_VERIFY(f.Button2->isEnabled());
        QCOMPARE(kayit.messageTexts(), QStringList{QStringLiteral("Mail Gönderildi !")});
        const QVariantMap g = sonGiden(o);
        QCOMPARE(g.value(QStringLiteral("baslik")).toString(), QStringLiteral(" Fiyat sorusu"));
        // Example: "Merhaba," holds a comma and "FB-10441 için fiyat" holds blanks, so both lines
        // become quoted items joined by a comma.
        QCOMPARE(g.value(QStringLiteral("konu")).toString(), QStringLiteral("\"Merhaba,\",\"FB-10441 için fiyat\""));
        QCOMPARE(g.value(QStringLiteral("idsi")).toString(), kId);
        QCOMPARE(g.value(QStringLiteral("firmaadi")).toString(), QStringLiteral("YILDIZ OTO"));
        QCOMPARE(g.value(QStringLiteral("ilce")).toString(), QStringLiteral("Nilüfer"));
        QCOMPARE(g.value(QStringLiteral("yetkili")).toString(), QStringLiteral("İbrahim Kaya"));
        QCOMPARE(g.value(QStringLiteral("kargoambar")).toString(), QString());
        QVERIFY(f.isVisible()); // stays open for another mail
    }

    // While a mail is on its way the dialog cannot be closed; after the answer it can.
    void gonderirkenKapanmaz()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        Musteri m(o, kayit);
        // With MailGonserCariNormal held back by the server and a 1500 ms communication timeout,
        // the send stays pending until the timeout ends it with the error box.
        o.bagc.SetParam(QStringLiteral("CommunicationTimeout"), QStringLiteral("1500"));
        o.sunucu.beklet(QStringLiteral("MailGonserCariNormal"));
        Tmailform f;
        f.Ac(nullptr, o.bagc, o.sbilgi);
        f.show();
        f.baslik->setText(QStringLiteral("Konu"));
        f.konu->setPlainText(QStringLiteral("Metin"));
        f.Button2->click();
        QVERIFY(f.gonderiliyor());
        // Button1, close() and Escape are each tried while gonderiliyor() is true, and none of
        // them hides the form.
        f.Button1->click();
        QVERIFY(f.isVisible());
        f.close();
        QVERIFY(f.isVisible());
        QTest::keyClick(&f, Qt::Key_Escape);
        QVERIFY(f.isVisible());
        // The 10 s limit leaves room beyond the 1.5 s timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!f.gonderiliyor(), 10000);
        QCOMPARE(kayit.messageTexts(), QStringList{QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !")});
        // Once the answer has come, Button1 closes the form.
        f.Button1->click();
        QVERIFY(!f.isVisible());
    }

    void mailBaglanamaz()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        // A refused connection gives two boxes in this order: the connection text, then the mail
        // error. The button is enabled again afterwards.
        o.sunucu.baglantilariReddet(true);
        Tmailform f;
        f.Ac(nullptr, o.bagc, o.sbilgi);
        f.baslik->setText(QStringLiteral("Konu"));
        f.konu->setPlainText(QStringLiteral("Metin"));
        f.Button2->click();
        QTRY_VERIFY(f.Button2->isEnabled());
        QCOMPARE(kayit.messageTexts(),
                 QStringList({kBaglanamaz, QStringLiteral("Mail Göndermede Hata\r\nLütfen Tekrar Deneyin !")}));
    }

    // The request form is prefilled from the customer's card and user. yetkili, sifre and mail
    // stay empty even though the card has a contact and an e-mail.
    void istekDoldurulur()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        Musteri m(o, kayit);
        Tkullanicikayit k;
        k.Ac(nullptr, o.bagc, o.sbilgi);
        QCOMPARE(k.windowTitle(), QStringLiteral("Şifre Değiştirme İsteği"));
        QCOMPARE(k.lblid->text(), QStringLiteral("Bilgisayar ID: WD-777"));
        QCOMPARE(k.kullaniciadi->text(), QStringLiteral("AHMET"));
        QCOMPARE(k.firmaadi->text(), o.sbilgi.CariAdi);
        QCOMPARE(k.adres1->text(), QStringLiteral("Sanayi Sitesi 4. Blok No:12"));
        QCOMPARE(k.sehir->text(), QStringLiteral("BURSA"));
        QCOMPARE(k.telefon->text(), QStringLiteral("0224 111 22 33"));
        QCOMPARE(k.vn->text(), QStringLiteral("1234567890"));
        QVERIFY(k.yetkili->text().isEmpty() && k.sifre->text().isEmpty() && k.mail->text().isEmpty());
        k.show();
        resimKaydet(&k, QStringLiteral("kullanicikayit"));
    }

    // The rows follow the order in which the form checks its fields. The doubled blanks inside
    // some warnings are part of the expected texts.
    void istekKontrol_data()
    {
        QTest::addColumn<QString>("alan");
        QTest::addColumn<QString>("uyari");
        const char *const satirlar[][2] = {
            {"firmaadi", "Firma Adı boş olamaz !"}, {"adres1", "Adres boş olamaz !"},
            {"ilce", "İlçe Adı boş olamaz !"},      {"sehir", "Şehir Adı boş olamaz !"},
            {"telefon", "Telefon  boş olamaz !"},   {"yetkili", "Yetkili  boş olamaz !"},
            {"kullaniciadi", "Kullanıcı  boş olamaz !"}, {"sifre", "Şifre  boş olamaz !"},
            {"mail", "Mail  boş olamaz !"},
        };
        // Each row is named by the field's objectName, and the warning is decoded from UTF-8.
        for (const auto &s : satirlar)
            QTest::newRow(s[0]) << QString::fromLatin1(s[0]) << QString::fromUtf8(s[1]);
    }
    // Only the first empty required field is reported; later ones are empty too.
    void istekKontrol()
    {
        QFETCH(QString, alan);
        QFETCH(QString, uyari);
        services::Recorder kayit;
        IcerikOrtami o;
        Tkullanicikayit k;
        k.Ac(nullptr, o.bagc, o.sbilgi);
        k.show();
        // Fields before the tested one get "x", and the tested one and all after it get two
        // blanks. Example with ilce: firmaadi and adres1 are filled, ilce through mail are blank,
        // and only the ilce warning is expected.
        const QStringList sira = {"firmaadi", "adres1", "ilce", "sehir", "telefon", "yetkili", "kullaniciadi", "sifre", "mail"};
        bool bos = false;
        for (const QString &ad : sira) {
            // Once the tested field is reached, bos stays true for the rest of the list.
            bos = bos || ad == alan;
            k.findChild<QLineEdit *>(ad)->setText(bos ? QStringLiteral("  ") : QStringLiteral("x"));
        }
        // Drops any box shown while the form opened, so only Button2's message is compared.
        kayit.clear();
        k.Button2->click();
        QCOMPARE(kayit.messageTexts(), QStringList{uyari});
        QCOMPARE(k.focusWidget(), k.findChild<QLineEdit *>(alan));
        QCOMPARE(gidenSayisi(o), 0);
    }

    void istekGider()
    {
        services::Recorder kayit;
        IcerikOrtami o;
        Musteri m(o, kayit);
        Tkullanicikayit k;
        k.Ac(nullptr, o.bagc, o.sbilgi);
        k.show();
        // The trailing blank is sent as typed, with no trimming.
        k.yetkili->setText(QStringLiteral("İbrahim Kaya "));
        k.sifre->setText(QStringLiteral("Yeni-Şifre1"));
        k.mail->setText(QStringLiteral("ibrahim@yildiz.example"));
        k.Button2->click();
        // Unlike the mail form, the answer box comes straight after the click, and the form stays
        // open.
        QCOMPARE(kayit.messageTexts(), QStringList{QStringLiteral("İsteğiniz Gönderildi!")});
        QVERIFY(k.isVisible());
        const QVariantMap g = sonGiden(o);
        QCOMPARE(g.value(QStringLiteral("baslik")).toString(), QStringLiteral("Şifre Değiştirme İsteği"));
        QCOMPARE(g.value(QStringLiteral("yetkili")).toString(), QStringLiteral("İbrahim Kaya ")); // as typed
        QCOMPARE(g.value(QStringLiteral("kargoambar")).toString(), QString());
        QCOMPARE(g.value(QStringLiteral("idsi")).toString(), kId);

        // The server gone: the connection message, no success.
        kayit.clear();
        // With connections refused, only the connection text appears, with no second error box as
        // the mail form gives.
        o.sunucu.baglantilariReddet(true);
        k.Button2->click();
        QCOMPARE(kayit.messageTexts(), QStringList{kBaglanamaz});
        k.Button1->click();
        QVERIFY(!k.isVisible());
    }
};

QTEST_MAIN(TestMailForm)
#include "tst_mailform.moc"
