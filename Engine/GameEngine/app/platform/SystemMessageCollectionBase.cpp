#include "app/platform/SystemMessageCollectionBase.h"

#include "app/headless/GameWindow_WTL.h"
#include "app/platform/SystemMessageBase.h"

namespace
{
SystemMessageCollectionBase* gSystemMessageCollection = nullptr;
}

SystemMessageCollectionBase::~SystemMessageCollectionBase()
{
    for (auto& entry : mMessages)
        delete entry.second;
    mMessages.clear();
}

SystemMessageBase* SystemMessageCollectionBase::Find(int32_t id) const
{
    const auto found = mMessages.find(id);
    return found != mMessages.end() ? found->second : nullptr;
}

SystemMessageBase* SystemMessageCollectionBase::GetOrCreate(int32_t id)
{
    if (SystemMessageBase* message = Find(id))
        return message;
    SystemMessageBase* message = CreateMessage();
    if (message == nullptr)
        return nullptr;
    message->mID = id;
    mMessages[id] = message;
    return message;
}

void SystemMessageCollectionBase::Show(int32_t id)
{
    for (int32_t i = 0; i < mPending.GetSize(); ++i)
    {
        if (mPending[i] == id)
            return;
    }
    while (mPending.GetSize() > 0)
    {
        if (SystemMessageBase* shown = Find(mPending[0]))
            shown->Dismiss();
        mPending.RemoveElement(0);
    }
    mPending.Push(id);
}

void SystemMessageCollectionBase::Remove(int32_t id)
{
    for (int32_t i = mPending.GetSize() - 1; i >= 0; --i)
    {
        if (mPending[i] == id)
            mPending.RemoveElement(i);
    }
}

int32_t SystemMessageCollectionBase::GetCurrent() const
{
    return mPending.GetSize() > 0 ? mPending[0] : -1;
}

void SystemMessageCollectionBase::ClearAllDefaultTexts()
{
    for (auto& entry : mMessages)
        entry.second->ClearDefaultText();
}

SystemMessageCollectionBase* GetSystemMessageCollection()
{
    return gSystemMessageCollection;
}

bool HasSystemMessageCollection()
{
    return gSystemMessageCollection != nullptr;
}

bool HasGameWindow()
{
    return GameWindow_WTL::Get() != nullptr;
}

void SetSystemMessageCollection(SystemMessageCollectionBase* collection)
{
    gSystemMessageCollection = collection;
}
