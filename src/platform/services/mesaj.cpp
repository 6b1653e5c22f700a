/*
 * Builds and runs the program's modal message dialogs on top of QMessageBox, taking the parent
 * window and font from one shared settings object that setMainWindow and setMessageFont fill.
 * buildMessageDialog sets the icon, title and buttons, and MesajGoster centres that dialog, beeps
 * to match its kind, runs it through current().execModal and maps the clicked standard button to a
 * modal result with modalResultOf. showPlainBox does the same for the single-OK boxes behind
 * ShowMessage and ShowException. Every dialog runs through current(), so an installed Services
 * object decides what execModal returns.
 */
#include "mesaj.h"

#include "services.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <memory>

namespace services {

namespace {

struct MessageSettings {
    // QPointer turns null when the window is destroyed, so mainWindow() returns nullptr then
    // rather than a dangling pointer.
    QPointer<QWidget> mainWindow;
    QFont font;
    // Records whether setMessageFont was called; until then messageFont() falls back to the
    // application font.
    bool fontSet = false;
};

MessageSettings &settings()
{
    // Function-local static, created on first use and shared by every function in this file.
    static MessageSettings s;
    return s;
}

struct ButtonInfo {
    TMsgDlgBtn button;
    QMessageBox::StandardButton standard;
    // Stored as a UTF-16 literal and converted with fromUtf16, so the non-ASCII letters do not
    // depend on the source's narrow encoding.
    const char16_t *caption;
};

// Turkish captions of the buttons, in the order the dialog lays them out.
const ButtonInfo kButtons[] = {
    {mbYes, QMessageBox::Yes, u"Evet"},
    {mbNo, QMessageBox::No, u"Hayır"},
    {mbOK, QMessageBox::Ok, u"Tamam"},
    {mbCancel, QMessageBox::Cancel, u"Vazgeç"},
    {mbAbort, QMessageBox::Abort, u"İptal"},
    {mbRetry, QMessageBox::Retry, u"Tekrar"},
    {mbIgnore, QMessageBox::Ignore, u"Atla"},
    {mbAll, QMessageBox::Apply, u"Tümü"},
    {mbNoToAll, QMessageBox::NoToAll, u"Tümüne Hayır"},
    {mbYesToAll, QMessageBox::YesToAll, u"Tümüne Evet"},
    {mbHelp, QMessageBox::Help, u"Yardım"},
    {mbClose, QMessageBox::Close, u"Kapat"},
};

void centre(QWidget &dialog, QWidget *over)
{
    // Sizes the dialog first so that rect() has its final size before the offset is computed. With
    // no visible window and no screen the area stays invalid and the dialog is not moved. Example:
    // an area centred at (960,540) and a dialog whose rect centre is (200,80) moves it to
    // (760,460).
    dialog.adjustSize();
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        dialog.move(area.center() - dialog.rect().center());
}

} // namespace

void setMainWindow(QWidget *window) { settings().mainWindow = window; }
QWidget *mainWindow() { return settings().mainWindow.data(); }

void setMessageFont(const QFont &font)
{
    settings().font = font;
    settings().fontSet = true;
}

QFont messageFont() { return settings().fontSet ? settings().font : QApplication::font(); }

int modalResultOf(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Abort: return mrAbort;
    case QMessageBox::Retry: return mrRetry;
    case QMessageBox::Ignore: return mrIgnore;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Close: return mrClose;
    case QMessageBox::Help: return mrHelp;
    // Apply stands for mbAll, matching the pairing in kButtons; any value not listed gives mrNone.
    case QMessageBox::Apply: return mrAll;
    case QMessageBox::NoToAll: return mrNoToAll;
    case QMessageBox::YesToAll: return mrYesToAll;
    default: return mrNone;
    }
}

QMessageBox *buildMessageDialog(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                TMsgDlgBtn focused, QWidget *parent)
{
    // The caller owns the returned box even though it also has a parent.
    auto *box = new QMessageBox(parent);
    // The object name lets tests pick this dialog out of recorded ones.
    box->setObjectName(QStringLiteral("MesajGoster"));
    box->setText(text);
    box->setFont(messageFont());
    switch (kind) {
    case mtWarning:
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(QStringLiteral("Uyarı"));
        break;
    case mtError:
        box->setIcon(QMessageBox::Critical);
        box->setWindowTitle(QStringLiteral("Hata"));
        break;
    case mtInformation:
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(QStringLiteral("Bilgi"));
        break;
    case mtConfirmation:
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(QStringLiteral("Soru"));
        break;
    default:
        box->setWindowTitle(QApplication::applicationName());
        break;
    }
    // An empty set would give a dialog without buttons, so it falls back to OK alone.
    if (buttons.empty())
        buttons = {mbOK};
    // Buttons follow kButtons order, whatever order the caller listed them in, since the set is
    // only a bit mask.
    for (const ButtonInfo &info : kButtons) {
        if (!buttons.contains(info.button))
            continue;
        QPushButton *b = box->addButton(info.standard);
        b->setText(QString::fromUtf16(info.caption));
        b->setAccessibleName(b->text());
        // A focused button that is not in the set is never reached here, so no default button is
        // set and QMessageBox picks its own.
        if (info.button == focused) {
            box->setDefaultButton(b);
            b->setFocus();
        }
    }
    return box;
}

int MesajGoster(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn focused)
{
    QWidget *parent = mainWindow();
    // The unique_ptr deletes the dialog after it returns; otherwise each call would leave a hidden
    // child under the main window.
    std::unique_ptr<QMessageBox> box(buildMessageDialog(text, kind, buttons, focused, parent));
    centre(*box, parent);
    switch (kind) {
    case mtWarning: current().beep(Beep::Exclamation); break;
    case mtError: current().beep(Beep::Hand); break;
    case mtInformation: current().beep(Beep::Asterisk); break;
    case mtConfirmation: current().beep(Beep::Question); break;
    // mtCustom and unknown kinds show without a beep.
    default: break;
    }
    return modalResultOf(current().execModal(*box));
}

namespace {

// A message box with the application's name as caption and an OK button.
void showPlainBox(const char *objectName, QMessageBox::Icon icon, const QString &text)
{
    QWidget *parent = mainWindow();
    // Stack dialog, destroyed on return; the object name tells the two callers apart in recorded
    // dialogs.
    QMessageBox box(parent);
    box.setObjectName(QString::fromLatin1(objectName));
    box.setIcon(icon);
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    box.setFont(messageFont());
    box.addButton(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
    centre(box, parent);
    current().execModal(box);
}

} // namespace

void ShowMessage(const QString &text)
{
    showPlainBox("ShowMessage", QMessageBox::NoIcon, text);
}

void ShowException(const QString &message)
{
    // The old error display ends a message with a full stop when it has none.
    QString text = message.trimmed();
    // Example: "File missing" becomes "File missing.", "Stop!" stays as is, and an empty or
    // all-blank message stays empty.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!'))
        && !text.endsWith(QLatin1Char('?')))
        text += QLatin1Char('.');
    // Beeps before the box opens, as MesajGoster does for mtError.
    current().beep(Beep::Hand);
    showPlainBox("ShowException", QMessageBox::Critical, text);
}

} // namespace services
