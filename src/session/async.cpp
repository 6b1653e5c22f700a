/*
 * Runs background work on a shared pool of at most 16 threads, whose idle threads expire after 60
 * s, and posts each completion back to the main thread as a queued call on the application object.
 * Exceptions go to one replaceable error display, which a mutex guards. RunDetached threads are
 * counted apart from the pool, so waitForBackgroundWork can wait for both.
 */
#include "async.h"

#include "platform/services/mesaj.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <thread>

namespace {

QThreadPool &pool()
{
    static QThreadPool *p = [] {
        auto *tp = new QThreadPool;
        tp->setMaxThreadCount(16);
        tp->setExpiryTimeout(60'000);
        return tp;
    }();
    return *p;
}

QMutex g_displayMutex;
ErrorDisplay g_display;
std::atomic<int> g_detachedRunning{0};

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

void showError(const QString &message)
{
    // The display is copied under the lock and called outside it, so a slow display, or one that
    // calls setErrorDisplay, never runs while the mutex is held.
    ErrorDisplay display;
    {
        QMutexLocker lock(&g_displayMutex);
        display = g_display;
    }
    if (display)
        display(message);
    else
        services::ShowException(message);
}

} // namespace

void TAwait::Await(std::function<void()> proc)
{
    // Both closures stay alive until the completion has run on the main thread.
    auto self = shared_from_this();
    pool().start([self, proc = std::move(proc)]() mutable {
        std::exception_ptr error;
        // An exception from the work is kept here and shown only after proc has run on the main
        // thread.
        try {
            self->FAsync();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, proc = std::move(proc), error]() {
                try {
                    if (proc)
                        proc();
                } catch (...) {
                    showError(messageOf(std::current_exception()));
                }
                if (error)
                    showError(messageOf(error));
            },
            Qt::QueuedConnection);
    });
}

IAwaitPtr Async(std::function<void()> async)
{
    return std::make_shared<TAwait>(std::move(async));
}

void Synchronize(const std::function<void()> &fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    // With no application object, or when already on its thread, a blocking queued call would wait
    // on itself, so fn runs directly.
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}

void RunDetached(std::function<void()> fn)
{
    // The count rises before the thread starts, so waitForBackgroundWork never sees zero while a
    // detached thread is being launched.
    ++g_detachedRunning;
    std::thread([fn = std::move(fn)] {
        try {
            fn();
        } catch (...) {
            // Nobody waits for this thread; its work reports through the main thread itself.
        }
        --g_detachedRunning;
    }).detach();
}

void setErrorDisplay(ErrorDisplay display)
{
    QMutexLocker lock(&g_displayMutex);
    g_display = std::move(display);
}

bool waitForBackgroundWork(int msecs)
{
    if (!pool().waitForDone(msecs))
        return false;
    // Polls every 10 ms, so msecs 100 allows about ten sleeps. The pool wait and this loop each
    // get the full msecs, so the whole wait can last up to twice that.
    for (int waited = 0; g_detachedRunning.load() > 0; waited += 10) {
        if (waited >= msecs)
            return false;
        QThread::msleep(10);
    }
    return true;
}
