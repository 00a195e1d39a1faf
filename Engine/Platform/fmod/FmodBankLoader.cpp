#include "fmod/FmodBankLoader.h"

#include <system_error>

namespace fmodstandin
{

bool BankLoader::Start()
{
    if (mThread.joinable())
        return true;
    mStopping = false;
    try
    {
        mThread = std::thread([this] { Loop(); });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void BankLoader::Stop()
{
    if (!mThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mStopping = true;
    }
    mWake.notify_all();
    mThread.join();
}

bool BankLoader::RunAndWait(const std::function<void()>& job)
{
    if (!mThread.joinable())
        return false;
    std::mutex doneLock;
    std::condition_variable doneWake;
    bool done = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mJobs.push_back([&] {
            job();
            std::lock_guard<std::mutex> finished(doneLock);
            done = true;
            doneWake.notify_all();
        });
    }
    mWake.notify_all();
    std::unique_lock<std::mutex> wait(doneLock);
    doneWake.wait(wait, [&] { return done; });
    return true;
}

bool BankLoader::Post(std::function<void()> job)
{
    if (!mThread.joinable())
        return false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        mJobs.push_back(std::move(job));
    }
    mWake.notify_all();
    return true;
}

void BankLoader::Loop()
{
    for (;;)
    {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(mLock);
            mWake.wait(lock, [this] { return mStopping || !mJobs.empty(); });
            if (mJobs.empty())
                return;
            job = std::move(mJobs.front());
            mJobs.pop_front();
        }
        job();
    }
}

} // namespace fmodstandin
