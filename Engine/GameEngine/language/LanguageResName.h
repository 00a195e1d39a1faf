#pragma once

// The resource name of a localised line (LanguageRes::mResName): a Symbol that counts, for the
// whole process, every name given, copied or let go, so that a database's index of its lines by
// name (LanguageDB) can tell that a line may have been renamed, made or removed since the index was
// built, however the line was reached. Laid out as a Symbol alone: the line's description reads and
// writes the member as a Symbol.

#include <atomic>
#include <cstdint>

#include "core/text/Symbol.h"

class LanguageResName
{
public:
    LanguageResName() { NoteChange(); }
    LanguageResName(Symbol name) : mName(name) { NoteChange(); }
    LanguageResName(const LanguageResName& other) : mName(other.mName) { NoteChange(); }
    LanguageResName& operator=(const LanguageResName& other)
    {
        mName = other.mName;
        NoteChange();
        return *this;
    }
    LanguageResName& operator=(Symbol name)
    {
        mName = name;
        NoteChange();
        return *this;
    }
    ~LanguageResName() { NoteChange(); }

    operator Symbol() const { return mName; }
    Symbol Get() const { return mName; }
    uint64_t GetCRC() const { return mName.GetCRC(); }

    friend bool operator==(const LanguageResName& a, const LanguageResName& b) { return a.mName == b.mName; }
    friend bool operator==(const LanguageResName& a, Symbol b) { return a.mName == b; }

    // How many times a line's name has been given, copied or let go so far, anywhere. A count equal
    // to an earlier one means no line's name has changed in between (a name written into the
    // member's bytes by its description does not count: the reader of a database says so itself).
    static uint64_t GetChangeCount() { return sChanges.load(std::memory_order_acquire); }
    static void NoteChange() { sChanges.fetch_add(1, std::memory_order_acq_rel); }

private:
    Symbol mName;
    inline static std::atomic<uint64_t> sChanges{0};
};

static_assert(sizeof(LanguageResName) == sizeof(Symbol), "described as a Symbol");
