#pragma once
// The program's modal message dialogs: MesajGoster (kind, Turkish buttons, focused button,
// beep), the plain message box and the application's error display. All go through the
// services seam, so tests answer them; all must run on the main thread.

#include <QFont>
#include <QString>

#include <initializer_list>

class QWidget;
class QMessageBox;

namespace services {

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

enum TMsgDlgBtn {
    mbYes = 0, mbNo = 1, mbOK = 2, mbCancel = 3, mbAbort = 4, mbRetry = 5, mbIgnore = 6,
    mbAll = 7, mbNoToAll = 8, mbYesToAll = 9, mbHelp = 10, mbClose = 11,
};

class TMsgDlgButtons {
public:
    constexpr TMsgDlgButtons() = default;
    constexpr TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn b : buttons)
            m_bits |= 1u << b;
    }
    constexpr bool contains(TMsgDlgBtn b) const { return (m_bits & (1u << b)) != 0; }
    constexpr bool empty() const { return m_bits == 0; }

private:
    unsigned m_bits = 0;
};

// Modal results.
enum TModalResult {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
    mrClose = 8, mrHelp = 9, mrAll = 12, mrNoToAll = 13, mrYesToAll = 14,
};

// Shows text in a message dialog of the given kind and returns the modal result. The dialog is
// centred over the registered main window, or over the screen while there is none.
int MesajGoster(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn focused);

// A plain message with the application's name as caption and an OK button.
void ShowMessage(const QString &text);
// The application's error display for an exception that reached the event loop.
void ShowException(const QString &message);

// The window message dialogs are centred over (nullptr: the screen).
void setMainWindow(QWidget *window);
QWidget *mainWindow();
// The message font; the main window sets its size to 15 points at start-up.
void setMessageFont(const QFont &font);
QFont messageFont();

// Builds (does not show) the dialog MesajGoster would show; exposed for tests and screenshots.
QMessageBox *buildMessageDialog(const QString &text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                TMsgDlgBtn focused, QWidget *parent);
// Converts a QMessageBox::StandardButton result into a modal result.
int modalResultOf(int standardButton);

} // namespace services
