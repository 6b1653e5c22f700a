#pragma once
// Seams to the outside world: everything that would block on a person or leave the process
// goes through here, so that tests can answer scripted choices and record what was shown.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QPageLayout>
#include <QUrl>

#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace services {

struct NetworkAdapter {
    QString name;
    std::optional<QByteArray> address; // six bytes; empty when the adapter has no readable address
};

// Facts about this machine that identify it to the server.
class MachineFacts {
public:
    virtual ~MachineFacts() = default;
    virtual std::optional<QString> hostName() const = 0;
    virtual std::optional<QString> userName() const = 0;
    // First IPv4 address the host name resolves to; nothing when resolution fails.
    virtual std::optional<QString> resolveIPv4(const QString &host) const = 0;
    // Network adapters in the system's order.
    virtual QList<NetworkAdapter> adapters() const = 0;
    // Serial number of the first physical disk as the system reports it; throws when it cannot be read.
    virtual QString firstDiskSerial() const = 0;
};

// Sound kinds, by the numbers of the classic message beeps.
enum class Beep { Exclamation = 48, Hand = 16, Asterisk = 64, Question = 32, Default = 0 };

// How a print request ended.
enum class PrintOutcome { Printed, Cancelled, Failed };

class Services {
public:
    virtual ~Services() = default;

    // Shows a dialog (message box or form) modally and returns its result; for a QMessageBox
    // the result is the QMessageBox::StandardButton that was chosen.
    virtual int execModal(QDialog &dialog) = 0;
    // Asks for a file name to save to; empty when cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter) = 0;
    // Asks for an existing file to open; empty when cancelled. Filters as for saving.
    virtual QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter) = 0;
    // The system's print dialog (a printer, or a PDF file) set up with the document's name and
    // the suggested orientation; when the user confirms, `print` renders onto the chosen printer
    // and returns false when it could not. Cancelled when the dialog was closed.
    virtual PrintOutcome printDialog(QWidget *parent, const QString &documentName,
                                     QPageLayout::Orientation orientation,
                                     const std::function<bool(QPrinter &)> &print) = 0;
    // Opens a file or an address with the program the desktop associates with it.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program detached from this process.
    virtual bool startProcess(const QString &program, const QStringList &arguments) = 0;
    // Ends the process at once with the exit code, without further clean-up. A test recorder
    // only records the call and returns, so callers return right after calling it.
    virtual void exitProcess(int code) = 0;
    virtual void beep(Beep kind) = 0;
    virtual QDateTime now() const = 0;
    virtual const MachineFacts &machine() const = 0;
};

// The services in use; the real ones unless a test installed others.
Services &current();
// Installs services (not owned) and returns the previous ones; nullptr restores the real ones.
Services *install(Services *s);

// Real implementations, usable on their own.
Services &realServices();
const MachineFacts &realMachineFacts();

} // namespace services
