#pragma once

// The frame's posting of event bank requests: the loads and unloads asked per owner since the last
// posting are reconciled against what the audio thread was already told, sent as "LoadEventBank" and
// "UnloadEventBank" messages on the immediate queue, and merged into the loaded sets.

#include "core/text/Symbol.h"

#include <cstdint>
#include <map>
#include <set>

class MessageQueue;
class SyncEvent;

using EventBankSets = std::map<Symbol, std::set<Symbol>>;

// The name of the location holding a bank, or the empty symbol when no location holds it.
using BankLocationQuery = Symbol (*)(Symbol bank);

// Payload of "LoadEventBank" and "UnloadEventBank": bank name, location, owner.
inline constexpr uint64_t kEventBankPayloadSize = 24;

struct EventBankRequests
{
    EventBankSets& mLoaded;
    EventBankSets& mToLoad;
    EventBankSets& mToUnload;
};

enum class EventBankPosting
{
    eNothingAsked,
    ePosted,
    // The messages do not fit the queue's write buffer: the requests stay for the next frame.
    eDeferred,
};

// Posts the frame's bank changes and, when any were asked, flushes the queue (signalling the wake
// event when a batch was published). After ePosted both request maps are empty.
EventBankPosting PostEventBankChanges(EventBankRequests requests, MessageQueue& immediate, SyncEvent* wake,
                                      BankLocationQuery locate);

// The location query over the mounted resources.
Symbol FindEventBankLocationName(Symbol bank);
