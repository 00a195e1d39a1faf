#pragma once

// A dialog's tables by a Symbol's CRC (node ids, node names, child ids). The entries live in one
// block of open-addressed slots, at most three quarters full, so entering ten thousand nodes or
// children allocates nothing per entry and lookups read one array rather than a block per entry.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/object/DlgObjID.h"

class DlgChild;
class DlgNode;

// A node by its id: the node and its place in the node list.
struct DlgNodeEntry
{
    uint64_t mCrc = 0;
    // Null in an unused slot (any CRC, 0 included, may name a node).
    DlgNode* mpNode = nullptr;
    int32_t mListIndex = 0;

    bool Used() const { return mpNode != nullptr; }
};

// The nodes of a name: the first registered and how many were; whether a duplicated name was
// checked for its once-per-process report (so later lookups skip the shared set).
struct DlgNameEntry
{
    uint64_t mCrc = 0;
    // The first node; null in an unused slot.
    DlgNode* mpNode = nullptr;
    int32_t mCount = 0;
    mutable bool mbReportChecked = false;

    bool Used() const { return mpNode != nullptr; }
};

// A child by its id: the child (null while only its owner was entered) and the id of its owner
// (a node with child sets or a folder).
struct DlgChildEntry
{
    uint64_t mCrc = 0;
    DlgChild* mpChild = nullptr;
    DlgObjID mOwner;
    bool mbUsed = false;

    bool Used() const { return mbUsed; }
};

// What a read notes of each listed node while the node is at hand (its id, name and next id
// CRCs), so that the tables and the chain-cycle test can be made without visiting the nodes again.
struct DlgNodeKeys
{
    uint64_t mId;
    uint64_t mName;
    uint64_t mNext;
};

// How many places ahead a pass over a dialog's node list fetches the node it will come to: each
// node is a block of its own, and a pass that reaches a node through its class waits for it.
constexpr int32_t kDlgNodeFetchAhead = 4;

// Entry has mCrc and Used(), false exactly in an unused slot; a node table's entries have mpNode,
// null exactly in an unused slot.
template <class Entry>
class DlgNodeTable
{
public:
    size_t Size() const { return mCount; }

    // Forgets every entry and lets go of the slots.
    void Clear()
    {
        std::vector<Entry>().swap(mSlots);
        mCount = 0;
    }

    // Makes room for `count` entries in all without growing again.
    void Reserve(size_t count)
    {
        if (!Fits(count))
            Resize(SlotsFor(count));
    }

    // The entry of the CRC; when there was none, a new one holding the node (its other fields
    // default-made). Null, and nothing entered, for a null node.
    Entry* Enter(uint64_t crc, DlgNode* pNode)
    {
        if (pNode == nullptr)
            return nullptr;
        if (!Fits(mCount + 1))
            Resize(SlotsFor(mCount + 1));
        Entry& slot = mSlots[Probe(crc)];
        if (!slot.Used())
        {
            slot = Entry{};
            slot.mCrc = crc;
            slot.mpNode = pNode;
            ++mCount;
        }
        return &slot;
    }

    // The entry of the CRC; when there was none, a new one, its other fields default-made (for
    // entries that mark their use themselves).
    Entry& EnterKey(uint64_t crc)
    {
        if (!Fits(mCount + 1))
            Resize(SlotsFor(mCount + 1));
        Entry& slot = mSlots[Probe(crc)];
        if (!slot.Used())
        {
            slot = Entry{};
            slot.mCrc = crc;
            slot.mbUsed = true;
            ++mCount;
        }
        return slot;
    }

    // Asks for the slot where the search for the CRC starts, ahead of an Enter or Find of it.
    void Prefetch(uint64_t crc) const
    {
        if (!mSlots.empty())
            __builtin_prefetch(&mSlots[Home(crc)]);
    }

    // The entry of the CRC, or null.
    const Entry* Find(uint64_t crc) const
    {
        if (mSlots.empty())
            return nullptr;
        const Entry& slot = mSlots[Probe(crc)];
        return slot.Used() ? &slot : nullptr;
    }

private:
    bool Fits(size_t count) const { return count * 4 <= mSlots.size() * 3; }

    static size_t SlotsFor(size_t count)
    {
        size_t slots = 16;
        while (slots * 3 < count * 4)
            slots *= 2;
        return slots;
    }

    // The slot that holds the CRC, or the unused slot where it would go. Ids chosen by hand can
    // have CRCs that differ in few bits: the CRC is mixed before its top bits pick the first slot.
    size_t Home(uint64_t crc) const { return static_cast<size_t>((crc * 0x9E3779B97F4A7C15ull) >> mShift); }

    size_t Probe(uint64_t crc) const
    {
        const size_t mask = mSlots.size() - 1;
        size_t slot = Home(crc);
        while (mSlots[slot].Used() && mSlots[slot].mCrc != crc)
            slot = (slot + 1) & mask;
        return slot;
    }

    void Resize(size_t slots)
    {
        std::vector<Entry> old;
        old.swap(mSlots);
        mSlots.resize(slots);
        mShift = 64 - static_cast<uint32_t>(__builtin_ctzll(slots));
        for (const Entry& entry : old)
        {
            if (entry.Used())
                mSlots[Probe(entry.mCrc)] = entry;
        }
    }

    std::vector<Entry> mSlots;
    size_t mCount = 0;
    uint32_t mShift = 64;
};
