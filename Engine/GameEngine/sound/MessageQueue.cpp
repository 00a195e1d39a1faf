#include "sound/MessageQueue.h"

#include "core/thread/SyncEvent.h"
#include "os/BackOff.h"

#include <new>
#include <utility>

MessageQueue::MessageQueue(uint64_t capacity, bool withSharedBuffer) : mbHasShared(withSharedBuffer)
{
    for (int i = 0; i < 4; ++i)
    {
        const uint64_t bytes = i < 3 || withSharedBuffer ? capacity : 0;
        mBuffers[i].mpData = bytes != 0 ? new (std::nothrow) uint8_t[bytes] : nullptr;
        mBuffers[i].mCapacity = mBuffers[i].mpData != nullptr ? bytes : 0;
    }
    mpWrite = &mBuffers[0];
    mpRead = &mBuffers[1];
    mpHandOver = &mBuffers[2];
    mpShared = &mBuffers[3];
}

MessageQueue::~MessageQueue()
{
    for (MessageBuffer& buffer : mBuffers)
        delete[] buffer.mpData;
}

bool MessageQueue::Flush()
{
    if (mPublished.load(std::memory_order_acquire) != nullptr)
        return false;
    if (mpWrite->mSize != 0)
    {
        std::swap(mpWrite, mpHandOver);
        mPublished.exchange(mpHandOver, std::memory_order_acq_rel);
        mpWrite->mSize = 0;
    }
    if (mbHasShared)
    {
        mLock.Enter();
        if (mpShared->mSize != 0)
            std::swap(mpShared, mpWrite);
        mLock.Leave();
    }
    return true;
}

void MessageQueue::FlushAndWait(SyncEvent* event)
{
    for (uint32_t attempt = 0; !IsHandOverEmpty();)
        MessageBackOff(attempt);
    Flush();
    if (event != nullptr)
        event->Set();
    for (uint32_t attempt = 0; !IsHandOverEmpty();)
        MessageBackOff(attempt);
}

MessageBuffer* MessageQueue::LockShared()
{
    mLock.Enter();
    return mbHasShared ? mpShared : nullptr;
}

void MessageQueue::UnlockShared()
{
    mLock.Leave();
}

MessageBuffer* MessageQueue::TakePublished()
{
    if (mPublished.load(std::memory_order_acquire) == nullptr)
        return nullptr;
    std::swap(mpHandOver, mpRead);
    mPublished.exchange(nullptr, std::memory_order_acq_rel);
    return mpRead;
}

uint32_t MessageQueue::Dispatch(const MessageHandlerTable& table)
{
    MessageBuffer* buffer = TakePublished();
    return buffer != nullptr ? DispatchBuffer(*buffer, table) : 0;
}

uint32_t MessageQueue::DispatchBuffer(const MessageBuffer& buffer, const MessageHandlerTable& table)
{
    uint32_t handled = 0;
    Symbol id;
    const uint8_t* cursor = nullptr;
    while (buffer.Next(id, cursor))
    {
        const MessageHandler handler = table.Find(id);
        if (handler == nullptr)
            break;
        handler(table.GetOwner(), cursor);
        ++handled;
    }
    return handled;
}

void MessageBackOff(uint32_t& attempt)
{
    os::BackOff(attempt);
    ++attempt;
}
