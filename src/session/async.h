#pragma once
// Background work: Async(work)->Await(done) runs `work` on a pooled thread and then `done`
// once on the main thread, through the event loop and never inside Await. An exception that
// ended `work` is shown by the application's error display after `done` has run.

#include <QString>

#include <functional>
#include <memory>

class IAwait {
public:
    virtual ~IAwait() = default;
    virtual void Await(std::function<void()> proc) = 0;
};
using IAwaitPtr = std::shared_ptr<IAwait>;

class TAwait final : public IAwait, public std::enable_shared_from_this<TAwait> {
public:
    explicit TAwait(std::function<void()> async) : FAsync(std::move(async)) {}
    void Await(std::function<void()> proc) override;

private:
    std::function<void()> FAsync;
};

IAwaitPtr Async(std::function<void()> async);

// Runs fn on the main thread and waits until it has run; runs it directly when called there.
void Synchronize(const std::function<void()> &fn);

// Runs fn on a thread of its own, outside the pool (for a single long wait).
void RunDetached(std::function<void()> fn);

// The display of an exception that ended background work (default: ShowException).
using ErrorDisplay = std::function<void(const QString &)>;
void setErrorDisplay(ErrorDisplay display);

// Waits until no background work is running (tests and orderly shutdown); false on time-out.
bool waitForBackgroundWork(int msecs);
