/*
 * Checks the message box service in two ways. With a Recorder in scope, MesajGoster's title, icon,
 * text, button captions and beep are captured and checked without a visible dialog. With an
 * onNextDialog hook, the real dialog runs and is driven by a key press. buildMessageDialog is also
 * tested directly for its Turkish button captions, its default button and the font set by
 * setMessageFont. Each test makes its own Recorder, so rows do not share recorded messages.
 */
#include "platform/services/mesaj.h"
#include "platform/services/recorder.h"
#include "support/resimkaydet.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace services;

class TestMesaj : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Enum values are stored as int so the columns need no extra metatype registration. Each row
    // pairs a message kind with the Turkish title, QMessageBox icon and beep it must produce.
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("beep");
        QTest::newRow("warning") << int(mtWarning) << "Uyarı" << int(QMessageBox::Warning) << int(Beep::Exclamation);
        QTest::newRow("error") << int(mtError) << "Hata" << int(QMessageBox::Critical) << int(Beep::Hand);
        QTest::newRow("information") << int(mtInformation) << "Bilgi" << int(QMessageBox::Information) << int(Beep::Asterisk);
        QTest::newRow("question") << int(mtConfirmation) << "Soru" << int(QMessageBox::Question) << int(Beep::Question);
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, icon);
        QFETCH(int, beep);
        Recorder rec;
        // With a Recorder alive and no dialog hook, a lone OK button yields mrOk without any user
        // input. Exactly one message must then be recorded.
        QCOMPARE(MesajGoster(QStringLiteral("Metin"), TMsgDlgType(kind), {mbOK}, mbOK), int(mrOk));
        QCOMPARE(rec.messages().size(), 1);
        const Recorder::Shown s = rec.messages().first();
        QCOMPARE(s.title, caption);
        QCOMPARE(s.icon, icon);
        QCOMPARE(s.text, QStringLiteral("Metin"));
        QCOMPARE(s.buttons, QStringList{QStringLiteral("Tamam")});
        // Each message plays exactly one beep, the sound that belongs to its kind.
        QCOMPARE(rec.beeps(), QList<Beep>{Beep(beep)});
    }

    // A real dialog: Enter at once chooses the focused button.
    void enterChoosesFocusedButton_data()
    {
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("result");
        QTest::newRow("focus No") << int(mbNo) << int(mrNo);
        QTest::newRow("focus Yes") << int(mbYes) << int(mrYes);
    }
    void enterChoosesFocusedButton()
    {
        QFETCH(int, focused);
        QFETCH(int, result);
        Recorder rec;
        QStringList captions;
        // The hook receives the built dialog and collects its push button captions. It must return
        // the dialog result, and here it returns whatever exec() gives.
        rec.onNextDialog([&captions](QDialog &dialog) {
            for (QAbstractButton *b : dialog.findChildren<QPushButton *>())
                captions << b->text();
            // The zero-delay timer fires only once exec() is running its event loop. Return
            // therefore reaches the shown dialog and picks the focused button, which is set by
            // MesajGoster's fourth argument.
            QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Return); });
            return dialog.exec();
        });
        QCOMPARE(MesajGoster(QStringLiteral("Silinsin mi ?"), mtConfirmation, {mbYes, mbNo}, TMsgDlgBtn(focused)),
                 result);
        // Sorting makes the comparison independent of the order in which the buttons are laid out.
        captions.sort();
        QCOMPARE(captions, QStringList({QStringLiteral("Evet"), QStringLiteral("Hayır")}));
    }

    void turkishCaptions()
    {
        // With a null parent the caller owns the box, so unique_ptr deletes it. All ten button
        // kinds are requested so that every caption is checked.
        std::unique_ptr<QMessageBox> box(buildMessageDialog(
            QStringLiteral("x"), mtWarning,
            {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbNoToAll, mbYesToAll, mbHelp}, mbCancel, nullptr));
        QStringList captions;
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        captions.sort();
        QStringList expected = {"Evet", "Hayır", "Tamam", "Vazgeç", "İptal", "Tekrar", "Atla",
                                "Tümüne Hayır", "Tümüne Evet", "Yardım"};
        expected.sort();
        QCOMPARE(captions, expected);
        // The mbCancel argument must become the box's default button, shown with its Turkish
        // caption.
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Vazgeç"));
    }

    void messageFont()
    {
        QFont f = QApplication::font();
        f.setPointSize(15);
        // The font is set before the box is built, so the new box comes out at point size 15.
        setMessageFont(f);
        std::unique_ptr<QMessageBox> box(buildMessageDialog(QStringLiteral("x"), mtError, {mbOK}, mbOK, nullptr));
        QCOMPARE(box->font().pointSize(), 15);
        // The box is shown and saved as a picture only when the grab directory variable is set.
        if (qEnvironmentVariableIsSet("KOLVEX_GRAB_DIR")) {
            box->show();
            resimKaydet(box.get(), QStringLiteral("mesajgoster"));
        }
    }
};

QTEST_MAIN(TestMesaj)
#include "tst_mesaj.moc"
