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

    // Null when the id has no handler. Inline, and a search by halves without a branch on the
    // comparison: dispatch looks up every message, and ids in a buffer arrive in no order a
    // predictor could follow.
    MessageHandler Find(Symbol id) const
    {
        const uint64_t key = id.GetCRC();
        size_t count = mRows.size();
        if (count == 0)
            return nullptr;
        const Entry* first = mRows.data();
        while (count > 1)
        {
            const size_t half = count / 2;
            first = first[half - 1].id < key ? first + half : first;
            count -= half;
        }
        return first->id == key ? first->handler : nullptr;
    }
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
