/*
 * Records every service call instead of performing it. Constructing a Recorder installs it as
 * current() and destroying it reinstalls the one before, so recorders nest and must end in reverse
 * order. Modal dialogs are answered by queued handlers, first in first out, or else by their
 * default button. File and print dialogs take queued answers, and the remaining calls are logged
 * and return fixed values. Every log is guarded by m_mutex, and the accessors return copies.
 */
#include "recorder.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPrinter>
#include <QPushButton>

namespace services {

Recorder::Recorder() { m_previous = install(this); }

Recorder::~Recorder() { install(m_previous); }

void Recorder::onNextDialog(Handler h)
{
    QMutexLocker lock(&m_mutex);
    m_handlers.push_back(std::move(h));
}

void Recorder::answerNext(int result)
{
    onNextDialog([result](QDialog &) { return result; });
}

int Recorder::execModal(QDialog &dialog)
{
    Shown s;
    // The dialog is described before its handler runs, so changes the handler makes to it are not
    // recorded.
    s.className = QString::fromLatin1(dialog.metaObject()->className());
    s.objectName = dialog.objectName();
    s.title = dialog.windowTitle();
    int defaultResult = QDialog::Rejected;
    if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
        s.text = box->text();
        s.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            s.buttons.append(b->text());
        if (QPushButton *def = box->defaultButton()) {
            s.focused = def->text();
            // Example: MesajGoster with focused mbNo records "Hayır" and, with no handler queued,
            // returns QMessageBox::No, which becomes mrNo.
            defaultResult = box->standardButton(def);
        }
    }
    Handler h;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_handlers.empty()) {
            h = std::move(m_handlers.front());
            m_handlers.pop_front();
        }
    }
    // The lock is released while the handler runs, so a handler may queue further handlers or call
    // other recorder methods without blocking on m_mutex.
    s.result = h ? h(dialog) : defaultResult;
    QMutexLocker lock(&m_mutex);
    m_shown.append(s);
    return s.result;
}

QString Recorder::saveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter)
{
    QMutexLocker lock(&m_mutex);
    m_saves.append({caption, directory, filter});
    // No queued answer gives an empty name, which the real QFileDialog also returns when
    // cancelled.
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

QString Recorder::openFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter)
{
    QMutexLocker lock(&m_mutex);
    m_opens.append({caption, directory, filter});
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

PrintOutcome Recorder::printDialog(QWidget *, const QString &documentName, QPageLayout::Orientation orientation,
                                   const std::function<bool(QPrinter &)> &print)
{
    PrintRequest r;
    r.documentName = documentName;
    r.orientation = orientation;
    {
        QMutexLocker lock(&m_mutex);
        if (!printAnswers.isEmpty())
            r.file = printAnswers.takeFirst();
    }
    // Without a queued file the print callback is never run and the outcome keeps PrintRequest's
    // default.
    if (!r.file.isEmpty()) {
        // What the dialog's "print to file (PDF)" gives: a high-resolution PDF printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(r.file);
        printer.setDocName(documentName);
        printer.setPageOrientation(orientation);
        // The callback runs without the lock held.
        r.outcome = print(printer) ? PrintOutcome::Printed : PrintOutcome::Failed;
    }
    QMutexLocker lock(&m_mutex);
    m_prints.append(r);
    return r.outcome;
}

bool Recorder::openUrl(const QUrl &url)
{
    QMutexLocker lock(&m_mutex);
    m_urls.append(url);
    return true;
}

bool Recorder::startProcess(const QString &program, const QStringList &arguments)
{
    QMutexLocker lock(&m_mutex);
    m_started.append(QStringList{program} + arguments);
    // The process is not started; the call only returns startSucceeds.
    return startSucceeds;
}

void Recorder::exitProcess(int code)
{
    QMutexLocker lock(&m_mutex);
    // Only records the code; the process keeps running, so code after exitProcess still executes
    // in tests.
    m_exits.append(code);
}

void Recorder::beep(Beep kind)
{
    QMutexLocker lock(&m_mutex);
    m_beeps.append(kind);
}

// A set clock freezes time for the code under test.
QDateTime Recorder::now() const { return clock ? *clock : QDateTime::currentDateTime(); }

QList<Recorder::Shown> Recorder::shown() const
{
    QMutexLocker lock(&m_mutex);
    return m_shown;
}

QList<Recorder::Shown> Recorder::messages() const
{
    QMutexLocker lock(&m_mutex);
    QList<Shown> list;
    // Keeps only dialogs whose class is exactly QMessageBox, so file, print and other dialogs are
    // left out.
    for (const Shown &s : m_shown)
        if (s.className == QLatin1String("QMessageBox"))
            list.append(s);
    return list;
}

QStringList Recorder::messageTexts() const
{
    QStringList texts;
    // messages() takes the lock itself, so none is held here.
    for (const Shown &s : messages())
        texts.append(s.text);
    return texts;
}

QList<QUrl> Recorder::openedUrls() const
{
    QMutexLocker lock(&m_mutex);
    return m_urls;
}

QList<QStringList> Recorder::startedProcesses() const
{
    QMutexLocker lock(&m_mutex);
    return m_started;
}

QList<QStringList> Recorder::openRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_opens;
}

QList<QStringList> Recorder::saveRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_saves;
}

QList<Recorder::PrintRequest> Recorder::printRequests() const
{
    QMutexLocker lock(&m_mutex);
    return m_prints;
}

QList<int> Recorder::exitCodes() const
{
    QMutexLocker lock(&m_mutex);
    return m_exits;
}

QList<Beep> Recorder::beeps() const
{
    QMutexLocker lock(&m_mutex);
    return m_beeps;
}

void Recorder::clear()
{
    // Empties the logs and the queued handlers but leaves saveAnswers, openAnswers, printAnswers,
    // startSucceeds and clock as they are.
    QMutexLocker lock(&m_mutex);
    m_handlers.clear();
    m_shown.clear();
    m_urls.clear();
    m_started.clear();
    m_saves.clear();
    m_opens.clear();
    m_prints.clear();
    m_exits.clear();
    m_beeps.clear();
}

} // namespace services
