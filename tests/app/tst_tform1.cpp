/*
 * Checks the main window without a working server: its captions, labels, tabs, menu and search box
 * after FormCreate with a stubbed login; which controls each customer type gets; that a cancelled
 * login, or one with a blank outside address, ends the process; and both answers to the exit
 * question. Each test makes a services::Recorder, which takes the messages, answers and exit
 * codes, so the window stays after an exit is asked for.
 */
#include "app/tform1.h"

#include "platform/services/recorder.h"
#include "platform/widgets/theme.h"
#include "remote/baglanti.h"
#include "session/async.h"
#include "session/kurulum.h"
#include "support/resimkaydet.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

class TestTForm1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutAndCaptions()
    {
        services::Recorder rec;
        // No server: the start-up content only says it could not connect.
        QTcpServer kapali;
        // A free local port is taken and then closed, so the port is known and connections to it
        // are refused.
        QVERIFY(kapali.listen(QHostAddress::LocalHost));
        Kurulum k;
        k.sunucuPort = kapali.serverPort();
        kapali.close();
        setKurulum(k);
        // The previous setting is kept in bekleme and put back at the end of the test.
        const BaglantiBeklemesi bekleme = BaglantiBeklemesiAyarla([](std::chrono::milliseconds) {});
        TForm1 form;
        // Fills the session directly instead of showing the login dialog.
        form.girisDialogu = [](TForm1 &f) {
            f.sbilgi.Disip = QStringLiteral("85.10.1.2");
            f.sbilgi.ADI = QStringLiteral("AHMET");
            f.sbilgi.CariAdi = QStringLiteral("Yıldız Oto Yedek Parça");
            f.sbilgi.SaticiAdi = QStringLiteral("Mehmet Kaya");
            f.sbilgi.SaticiTelefon = QStringLiteral("0532 000 00 00");
            f.sbilgi.SaticiMail = QStringLiteral("mehmet@kolvex.local");
            return true;
        };
        QVERIFY(form.FormCreate());
        QCOMPARE(form.windowTitle(), QStringLiteral("Kolvex Otomotiv B2B Programı"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Kolvex Otomotiv B2B"));
        // No display name of its own, which the system would append to every caption.
        QApplication::setApplicationName(QStringLiteral("deneme"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("deneme"));
        // Puts back the name the program set, for the checks and tests that follow.
        QApplication::setApplicationName(QStringLiteral("Kolvex Otomotiv B2B"));
        QCOMPARE(form.sbilgi.BILGISAYARID, QString()); // the recorder's machine has no disk nor adapter

        // QTRY because the labels are filled after start-up.
        QTRY_COMPARE(form.kullanicilbl->text(), QStringLiteral("AHMET"));
        QCOMPARE(form.cariadilbl->text(), QStringLiteral("Yıldız Oto Yedek Parça"));
        QCOMPARE(form.saticilbl->text(),
                 QStringLiteral("Mehmet Kaya Telefonu: 0532 000 00 00 email: mehmet@kolvex.local"));
        // What a screen reader says: the caption and the value.
        QCOMPARE(QAccessible::queryAccessibleInterface(form.cariadilbl)->text(QAccessible::Name),
                 QStringLiteral("Firma: Yıldız Oto Yedek Parça"));
        // The accessible name puts the caption before the value.
        QCOMPARE(QAccessible::queryAccessibleInterface(form.kullanicilbl)->text(QAccessible::Name),
                 QStringLiteral("Kullanıcı: AHMET"));

        QStringList tabs;
        for (int i = 0; i < form.sPageControl1->count(); ++i)
            tabs << form.sPageControl1->tabText(i);
        // With no server, no tab caption gets a count prefix.
        QCOMPARE(tabs, QStringList({"Stok Listesi", "Sepet", "Önceki Siparişler", "Cari Ekstre", "Yeni Stoklar",
                                    "Kampanyalı Stoklar", "Duyurular", "Bakiyeler", "Sanal Pos"}));
        QCOMPARE(form.sPageControl1->currentWidget(), form.sstoklistesi);
        // A count of 12 gives the "12=" prefix on the new-stock tab (index 4); -1 removes the
        // prefix.
        form.SekmeBasligiYaz(form.syeniler, 12);
        QCOMPARE(form.sPageControl1->tabText(4), QStringLiteral("12=Yeni Stoklar"));
        form.SekmeBasligiYaz(form.syeniler, -1);
        QCOMPARE(form.sPageControl1->tabText(4), QStringLiteral("Yeni Stoklar"));

        QStringList menu;
        for (QAction *a : form.Genelmenu->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(menu, QStringList({"Mail Gönder", "-", "Şifre Değiştirme İsteği", "-", "127.0.0.1", "-", "Çıkış",
                                    "-", "Raporlar"}));

        // The search box folds Turkish letters and upper-cases what is typed.
        QTest::keyClicks(form.araedit, QStringLiteral("fren i"));
        // A plain "i" becomes "I", not the dotted Turkish capital.
        QCOMPARE(form.araedit->text(), QStringLiteral("FREN I"));

        widgets::applyTheme(*qApp);
        form.resize(1350, 652);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        resimKaydet(&form, QStringLiteral("tform1"));
        QTRY_VERIFY_WITH_TIMEOUT(waitForBackgroundWork(0), 10000); // steps still running need this thread
        BaglantiBeklemesiAyarla(bekleme);
    }

    // Types 1 and 2 are representatives. Type 4 loses the campaign tab. 7 is an unlisted type and
    // gets no representative controls but keeps the tab.
    void roleTable_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<bool>("representative");
        QTest::addColumn<bool>("campaignTab");
        QTest::newRow("1") << 1 << true << true;
        QTest::newRow("2") << 2 << true << true;
        QTest::newRow("3") << 3 << false << true;
        QTest::newRow("4") << 4 << false << false;
        QTest::newRow("other") << 7 << false << true;
    }
    void roleTable()
    {
        QFETCH(int, tip);
        QFETCH(bool, representative);
        QFETCH(bool, campaignTab);
        services::Recorder rec;
        TForm1 form;
        form.sbilgi.MusteriTipi = tip;
        form.RolDuzeniUygula();
        // isVisibleTo, because the form is never shown in this test.
        QCOMPARE(form.musteritus->isVisibleTo(&form), representative);
        QCOMPARE(form.R1->isVisible(), representative);
        QCOMPARE(form.sPageControl1->isTabVisible(form.sPageControl1->indexOf(form.skampanyali)), campaignTab);
    }

    void loginEndsTheProcess_data()
    {
        QTest::addColumn<bool>("loginOk");
        QTest::addColumn<QString>("outsideAddress");
        QTest::newRow("cancelled") << false << QString();
        // An address of only spaces counts as missing.
        QTest::newRow("no outside address") << true << QStringLiteral("  ");
    }
    void loginEndsTheProcess()
    {
        QFETCH(bool, loginOk);
        QFETCH(QString, outsideAddress);
        services::Recorder rec;
        TForm1 form;
        form.girisDialogu = [&](TForm1 &f) {
            f.sbilgi.Disip = outsideAddress;
            return loginOk;
        };
        QVERIFY(!form.FormCreate());
        // Exactly one exit, with code 0, and the form is never shown.
        QCOMPARE(rec.exitCodes(), QList<int>{0});
        QVERIFY(!form.isVisible());
    }

    void exitQuestion_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("exits");
        QTest::newRow("yes") << int(QMessageBox::Yes) << QList<int>{0};
        QTest::newRow("no") << int(QMessageBox::No) << QList<int>{};
    }
    void exitQuestion()
    {
        QFETCH(int, answer);
        QFETCH(QList<int>, exits);
        services::Recorder rec;
        TForm1 form;
        form.show();
        // Set before the trigger, so the recorder gives this answer to the question that G1 asks.
        rec.answerNext(answer);
        form.G1->trigger();
        QCOMPARE(rec.messageTexts(), QStringList{QStringLiteral("Programdan Çıkmak İstiyor musunuz ?")});
        const services::Recorder::Shown s = rec.messages().first();
        QCOMPARE(s.title, QStringLiteral("Soru"));
        QCOMPARE(s.focused, QStringLiteral("Evet"));
        // Yes records exit code 0; No records none.
        QCOMPARE(rec.exitCodes(), exits);
        QVERIFY(form.isVisible()); // the recorder only records the exit
    }
};

QTEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
