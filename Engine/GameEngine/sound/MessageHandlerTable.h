#pragma once

// The handlers of one queue's consumer: message id to function, filled once when its owner is built
// from a static table of (message name, handler) rows. A handler gets the table's owner and the
// payload inside the buffer, which it reads in place.

#include "core/text/Symbol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using MessageHandler = void (*)(void* owner, const uint8_t* payload);

struct MessageHandlerRow
{
    const char* name;
    MessageHandler handler;
};

class MessageHandlerTable
{
public:
    MessageHandlerTable() = default;
    // A later row of an id already in the table is ignored (the first registration holds).
    void Register(void* owner, const MessageHandlerRow* rows, size_t count);
    template <size_t N>
    void Register(void* owner, const MessageHandlerRow (&rows)[N])
    {
        Register(owner, rows, N);
    }

    // Null when the id has no handler.
    MessageHandler Find(Symbol id) const;
    void* GetOwner() const { return mpOwner; }
    size_t GetCount() const { return mRows.size(); }

private:
    struct Entry
    {
        uint64_t id;
        MessageHandler handler;
    };
    // Sorted by id: an ordered map kept as one array, searched by halves.
    std::vector<Entry> mRows;
    void* mpOwner = nullptr;
};
