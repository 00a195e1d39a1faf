#pragma once

// A collection of system messages by id, with the ids being shown (at most one: showing a message
// dismisses the one shown before). Concrete collections make their kind of message. The engine
// installs none, so the process-wide queries report none until a platform layer does. Main thread only.

#include "containers/DCArray.h"
#include "containers/Map.h"

#include <cstdint>

class SystemMessageBase;

class SystemMessageCollectionBase
{
public:
    SystemMessageCollectionBase() = default;
    virtual ~SystemMessageCollectionBase();
    SystemMessageCollectionBase(const SystemMessageCollectionBase&) = delete;
    SystemMessageCollectionBase& operator=(const SystemMessageCollectionBase&) = delete;

    // An empty message of the collection's kind.
    virtual SystemMessageBase* CreateMessage() = 0;
    virtual void ClearPending() { mPending.Truncate(0); }

    SystemMessageBase* Find(int32_t id) const;
    // The message of the id, made (and given the id) when missing; null when it cannot be made.
    SystemMessageBase* GetOrCreate(int32_t id);
    // Dismisses and unlists the message being shown, then lists the id; nothing when it is shown.
    void Show(int32_t id);
    // Unlists every occurrence of the id.
    void Remove(int32_t id);
    // The id being shown, or -1.
    int32_t GetCurrent() const;
    void ClearAllDefaultTexts();

protected:
    Map<int32_t, SystemMessageBase*> mMessages;
    DCArray<int32_t> mPending;
};

// The installed collection (null: the engine installs none) and whether there is one.
SystemMessageCollectionBase* GetSystemMessageCollection();
bool HasSystemMessageCollection();
// Whether the game window exists.
bool HasGameWindow();
// Installs a collection (null removes it); the caller keeps ownership.
void SetSystemMessageCollection(SystemMessageCollectionBase* collection);
