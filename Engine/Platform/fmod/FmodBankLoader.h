#pragma once

// The Studio system's bank loader: one thread of its own that runs each load job while the caller
// waits, so that banks are read through the file hooks on a thread that is not the caller's.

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

private:
    void Loop();

    std::thread mThread;
    std::mutex mLock;
    std::condition_variable mWake;
    std::deque<std::function<void()>> mJobs;
    bool mStopping = false;
};

} // namespace fmodstandin
