#include "app/platform/PendingSystemMessages.h"

#include <exception>
#include <utility>

int32_t PendingSystemMessages::Add(Call call)
{
    const int32_t id = mNextId;
    try
    {
        mCalls.emplace(id, std::move(call));
    }
    catch (const std::exception&)
    {
        return 0;
    }
    if (mQueue.Push(id) == nullptr)
    {
        mCalls.erase(id);
        return 0;
    }
    ++mNextId;
    return id;
}

void PendingSystemMessages::Update()
{
    for (int32_t i = 0; i < mQueue.GetSize(); ++i)
    {
        const auto found = mCalls.find(mQueue[i]);
        if (found != mCalls.end() && found->second)
            found->second(); // may queue more: map nodes stay put, and the length is read again
    }
    mQueue.Truncate(0);
    mCalls.clear();
}

PendingSystemMessages& PendingSystemMessages::Get()
{
    static PendingSystemMessages sPending;
    return sPending;
}
