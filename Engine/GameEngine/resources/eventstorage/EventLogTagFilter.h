#pragma once

// A set of tags that decides which events an event log store takes (its event filter) and which
// keys of a taken event it keeps (its key filter). An empty set admits every key; an event is
// admitted only when at least one of its keys is, so an event without keys never is.

#include "containers/Set.h"
#include "core/text/Symbol.h"

class EventLoggerEvent;

class EventLogTagFilter
{
public:
    void AddTag(Symbol tag) { mTags.insert(tag); }
    bool AdmitsKey(Symbol key) const { return mTags.empty() || mTags.find(key) != mTags.end(); }
    bool AdmitsEvent(const EventLoggerEvent& event) const;
    const Set<Symbol>& GetTags() const { return mTags; }

private:
    Set<Symbol> mTags;
};
