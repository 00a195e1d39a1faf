#include "sound/SoundEventBankPosting.h"

#include "address/ResourceConcreteLocation.h"
#include "core/thread/SyncEvent.h"
#include "sound/MessageQueue.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
struct EventBankMessage
{
    Symbol mId;
    uint64_t mFields[3];
};

// A bank both asked and released for one owner since the last posting needs no message: each side
// keeps only what the other does not name, and an owner left with nothing loses its entry.
void CancelOpposingRequests(EventBankSets& toLoad, EventBankSets& toUnload)
{
    for (auto load = toLoad.begin(); load != toLoad.end();)
    {
        auto unload = toUnload.find(load->first);
        if (unload == toUnload.end())
        {
            ++load;
            continue;
        }
        std::set<Symbol> loadsLeft;
        std::set<Symbol> unloadsLeft;
        std::set_difference(load->second.begin(), load->second.end(), unload->second.begin(), unload->second.end(),
                            std::inserter(loadsLeft, loadsLeft.end()));
        std::set_difference(unload->second.begin(), unload->second.end(), load->second.begin(), load->second.end(),
                            std::inserter(unloadsLeft, unloadsLeft.end()));
        if (unloadsLeft.empty())
            toUnload.erase(unload);
        else
            unload->second = std::move(unloadsLeft);
        if (loadsLeft.empty())
        {
            load = toLoad.erase(load);
            continue;
        }
        load->second = std::move(loadsLeft);
        ++load;
    }
}

void CollectMessages(const EventBankRequests& requests, BankLocationQuery locate, std::vector<EventBankMessage>& out)
{
    const Symbol loadId("LoadEventBank");
    const Symbol unloadId("UnloadEventBank");
    for (const auto& [owner, banks] : requests.mToLoad)
    {
        auto loaded = requests.mLoaded.find(owner);
        for (Symbol bank : banks)
        {
            if (loaded != requests.mLoaded.end() && loaded->second.count(bank) != 0)
                continue;
            const Symbol location = locate(bank);
            // A bank no location holds is not posted; it still enters the loaded set below, so that
            // its release is posted later.
            if (location == Symbol())
                continue;
            out.push_back({loadId, {bank.GetCRC(), location.GetCRC(), owner.GetCRC()}});
        }
    }
    for (const auto& [owner, banks] : requests.mToUnload)
    {
        auto loaded = requests.mLoaded.find(owner);
        if (loaded != requests.mLoaded.end() && loaded->second == banks)
        {
            // Everything the owner holds: one message with no bank and no location.
            out.push_back({unloadId, {0, 0, owner.GetCRC()}});
            continue;
        }
        for (Symbol bank : banks)
            out.push_back({unloadId, {bank.GetCRC(), locate(bank).GetCRC(), owner.GetCRC()}});
    }
}

void MergeRequests(EventBankRequests& requests)
{
    for (const auto& [owner, banks] : requests.mToLoad)
        requests.mLoaded[owner].insert(banks.begin(), banks.end());
    for (const auto& [owner, banks] : requests.mToUnload)
    {
        auto loaded = requests.mLoaded.find(owner);
        if (loaded == requests.mLoaded.end())
            continue;
        for (Symbol bank : banks)
            loaded->second.erase(bank);
    }
    requests.mToLoad.clear();
    requests.mToUnload.clear();
}
} // namespace

EventBankPosting PostEventBankChanges(EventBankRequests requests, MessageQueue& immediate, SyncEvent* wake,
                                      BankLocationQuery locate)
{
    if (requests.mToLoad.empty() && requests.mToUnload.empty())
        return EventBankPosting::eNothingAsked;
    CancelOpposingRequests(requests.mToLoad, requests.mToUnload);
    std::vector<EventBankMessage> messages;
    CollectMessages(requests, locate, messages);

    // All or nothing: a partial posting would post its loads again next frame.
    MessageBuffer* buffer = immediate.GetWriteBuffer();
    const uint64_t needed = messages.size() * (MessageBuffer::kHeaderSize + kEventBankPayloadSize);
    if (needed > buffer->mCapacity - buffer->mSize)
        return EventBankPosting::eDeferred;
    for (const EventBankMessage& message : messages)
        buffer->Post(message.mId, message.mFields, kEventBankPayloadSize);

    if (!immediate.IsWriteBufferEmpty() && immediate.Flush() && wake != nullptr)
        wake->Set();
    MergeRequests(requests);
    return EventBankPosting::ePosted;
}

Symbol FindEventBankLocationName(Symbol bank)
{
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(bank);
    return location ? location->mName : Symbol();
}
