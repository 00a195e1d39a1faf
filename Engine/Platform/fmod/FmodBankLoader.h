#pragma once

// The Studio system's loader: one thread of its own that reads through the file hooks on a thread
// that is not the caller's. A bank load runs while its caller waits; a non-blocking sound open is
// queued and the caller goes on.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace fmodstandin
{

class BankLoader
{
public:
    BankLoader() = default;
    BankLoader(const BankLoader&) = delete;
    BankLoader& operator=(const BankLoader&) = delete;
    ~BankLoader() { Stop(); }

    // False when the thread cannot start.
    bool Start();
    // Finishes the queued jobs and joins the thread.
    void Stop();
    bool IsRunning() const { return mThread.joinable(); }
    // Runs the job on the loader thread and returns when it has run; false when no thread runs.
    bool RunAndWait(const std::function<void()>& job);
    // Queues the job for the loader thread and returns at once; false when no thread runs.
    bool Post(std::function<void()> job);

private:
    void Loop();

    std::thread mThread;
    std::mutex mLock;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mJobs;
    bool mStopping = false;
};

} // namespace fmodstandin
