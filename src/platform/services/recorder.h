#pragma once
// Test seam: answers scripted choices and records what the program showed, started or opened.
// Installed for its lifetime; the previous services come back when it is destroyed.

#include "services.h"

#include <QHash>
#include <QMutex>

#include <deque>
#include <functional>
#include <stdexcept>

namespace services {

class FakeMachineFacts final : public MachineFacts {
public:
    std::optional<QString> host = QStringLiteral("TESTPC");
    std::optional<QString> user = QStringLiteral("tester");
    QHash<QString, QString> ipv4; // host → address; missing hosts do not resolve
    QList<NetworkAdapter> adapterList;
    std::optional<QString> diskSerial; // nothing: reading the serial fails

    std::optional<QString> hostName() const override { return host; }
    std::optional<QString> userName() const override { return user; }
    std::optional<QString> resolveIPv4(const QString &h) const override
    {
        auto it = ipv4.find(h);
        if (it == ipv4.end())
            return std::nullopt;
        return *it;
    }
    QList<NetworkAdapter> adapters() const override { return adapterList; }
    QString firstDiskSerial() const override
    {
        if (!diskSerial)
            throw std::runtime_error("disk serial not available");
        return *diskSerial;
    }
};

class Recorder final : public Services {
public:
    struct Shown {
        QString className;  // meta-object class name of the dialog
        QString objectName;
        QString title;      // window title
        QString text;       // message text for message boxes
        QStringList buttons; // button captions of a message box, in layout order
        QString focused;    // caption of the default button of a message box
        int icon = 0;       // QMessageBox::Icon of a message box
        int result = 0;
    };
    using Handler = std::function<int(QDialog &)>;

    Recorder();
    ~Recorder() override;
    Recorder(const Recorder &) = delete;
    Recorder &operator=(const Recorder &) = delete;

    // The next modal dialog is answered by this handler (in the order they were queued).
    void onNextDialog(Handler h);
    // The next modal dialog returns this result (a QMessageBox::StandardButton for message boxes).
    void answerNext(int result);
    // Save dialogs return these names in order; empty (cancelled) when none is left.
    QStringList saveAnswers;
    // Open dialogs return these names in order; empty (cancelled) when none is left.
    QStringList openAnswers;
    // Print dialogs print into these PDF files in order; cancelled when none is left.
    QStringList printAnswers;
    bool startSucceeds = true;

    struct PrintRequest {
        QString documentName;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        QString file;   // the PDF printed into; empty when cancelled
        PrintOutcome outcome = PrintOutcome::Cancelled;
    };

    QList<Shown> shown() const;
    QList<Shown> messages() const; // only the message boxes
    QStringList messageTexts() const;
    QList<QUrl> openedUrls() const;
    QList<QStringList> startedProcesses() const; // program first, then its arguments
    QList<QStringList> saveRequests() const;     // caption, directory, filter
    QList<QStringList> openRequests() const;     // caption, directory, filter
    QList<PrintRequest> printRequests() const;
    QList<int> exitCodes() const;
    QList<Beep> beeps() const;
    void clear();

    FakeMachineFacts facts;
    std::optional<QDateTime> clock;

    int execModal(QDialog &dialog) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &directory,
                         const QString &filter) override;
    PrintOutcome printDialog(QWidget *parent, const QString &documentName, QPageLayout::Orientation orientation,
                             const std::function<bool(QPrinter &)> &print) override;
    bool openUrl(const QUrl &url) override;
    bool startProcess(const QString &program, const QStringList &arguments) override;
    void exitProcess(int code) override;
    void beep(Beep kind) override;
    QDateTime now() const override;
    const MachineFacts &machine() const override { return facts; }

private:
    mutable QMutex m_mutex;
    Services *m_previous = nullptr;
    std::deque<Handler> m_handlers;
    QList<Shown> m_shown;
    QList<QUrl> m_urls;
    QList<QStringList> m_started;
    QList<QStringList> m_saves;
    QList<QStringList> m_opens;
    QList<PrintRequest> m_prints;
    QList<int> m_exits;
    QList<Beep> m_beeps;
};

} // namespace services
