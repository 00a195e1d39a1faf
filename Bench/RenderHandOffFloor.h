#pragma once

// The least a frame's hand-off to the render thread can be, as the render thread keeps it and with no
// frame work at all: four slots; the free and submitted queues each behind a critical section of its
// own; the free (three) and submitted semaphores, the submitted one waited on in 20 ms slices and the
// free one in 100 ms slices; and the render side keeping the frame it drew until the next one is drawn
// (the held frame), so that one of the three slots in flight is always held. The game side submits
// the slot it holds and takes a free one back, as the engine's frame does once a frame.

#include "core/thread/SyncSemaphore.h"
#include "os/CriticalSection.h"

#include <atomic>
#include <thread>

class RenderHandOffFloor
{
public:
    // What the render side does with each frame it takes (none: only the hand-off).
    using FrameWork = void (*)(void* data);

    explicit RenderHandOffFloor(FrameWork work = nullptr, void* data = nullptr) : mWork(work), mpWorkData(data)
    {
        for (int32_t i = 1; i < kSlots; ++i)
            mFree.Push(&mSlots[i]);
        mpCurrent = &mSlots[0];
        mRender = std::thread([this] { Render(); });
    }
    ~RenderHandOffFloor()
    {
        mbStop.store(true, std::memory_order_release);
        mRender.join();
    }
    RenderHandOffFloor(const RenderHandOffFloor&) = delete;
    RenderHandOffFloor& operator=(const RenderHandOffFloor&) = delete;

    std::thread::native_handle_type Native() { return mRender.native_handle(); }

    // The game side of one frame: the held slot submitted, a free one taken (waiting while three
    // are on the render side).
    void Submit()
    {
        mSubmitted.Push(mpCurrent);
        mSubmittedCount.Release(1);
        while (!mFreeCount.WaitFor(100))
        {
        }
        mpCurrent = mFree.Pop();
    }

private:
    static constexpr int32_t kSlots = 4;

    struct Slot
    {
        Slot* mpNext = nullptr;
    };

    struct Queue
    {
        CriticalSection mLock;
        Slot* mpFirst = nullptr;
        Slot* mpLast = nullptr;

        void Push(Slot* slot)
        {
            mLock.Enter();
            slot->mpNext = nullptr;
            if (mpLast != nullptr)
                mpLast->mpNext = slot;
            else
                mpFirst = slot;
            mpLast = slot;
            mLock.Leave();
        }
        Slot* Pop()
        {
            mLock.Enter();
            Slot* slot = mpFirst;
            if (slot != nullptr)
            {
                mpFirst = slot->mpNext;
                if (mpFirst == nullptr)
                    mpLast = nullptr;
            }
            mLock.Leave();
            return slot;
        }
    };

    void Render()
    {
        Slot* held = nullptr;
        while (!mbStop.load(std::memory_order_acquire))
        {
            if (!mSubmittedCount.WaitFor(20))
                continue;
            Slot* frame = mSubmitted.Pop();
            if (mWork != nullptr)
                mWork(mpWorkData);
            if (held != nullptr)
            {
                mFree.Push(held);
                mFreeCount.Release(1);
            }
            held = frame;
        }
    }

    FrameWork mWork = nullptr;
    void* mpWorkData = nullptr;
    Slot mSlots[kSlots];
    Slot* mpCurrent = nullptr;
    Queue mFree;
    Queue mSubmitted;
    SyncSemaphore mFreeCount{kSlots - 1};
    SyncSemaphore mSubmittedCount{0};
    std::atomic<bool> mbStop{false};
    std::thread mRender;
};
