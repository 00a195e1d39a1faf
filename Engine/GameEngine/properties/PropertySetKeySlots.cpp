// The slot table a set finds its keys in by CRC: open addressing with linear probing, kept at most
// half full so that a hit is nearly always in its home slot. A key leaving the table pulls the
// keys after it back towards their homes (no tombstones), so a probe that meets an empty slot has
// seen every key that could lie past it.

#include <new>

#include "properties/PropertySet.h"

namespace
{
// The smallest table: 4 slots of 16 bytes fill one cache line.
constexpr size_t kMinSlots = 4;

void PlaceIn(PropertySet::KeySlot* pSlots, size_t mask, uint64_t crc, PropertySet::KeyInfo* pInfo)
{
    size_t at = static_cast<size_t>(crc) & mask;
    while (pSlots[at].mpInfo != nullptr)
        at = (at + 1) & mask;
    pSlots[at] = PropertySet::KeySlot{crc, pInfo};
}
} // namespace

PropertySet::KeyInfo* PropertySet::FindLocalInIndex(uint64_t crc) const
{
    if (HasAppendedKeys()) [[unlikely]]
        return FindLocalWithAppendedKeys(crc);
    return FindInOrder(mKeyMap.data(), mKeyMap.size(), crc);
}

void PropertySet::DropKeySlots()
{
    if (mKeySlotMask == 0)
        return;
    delete[] mpKeySlots;
    mpKeySlots = nullptr;
    mKeySlotMask = 0;
}

void PropertySet::RebuildKeySlots()
{
    DropKeySlots();
    const size_t count = mKeyMap.size();
    if (count == 0 || count >= kSlottedBelow || HasAppendedKeys())
        return;
    size_t slots = kMinSlots;
    while (slots < count * 2)
        slots *= 2;
    // Without the memory the set finds its keys through the index, as a large set does.
    KeySlot* table = new (std::nothrow) KeySlot[slots]();
    if (table == nullptr)
        return;
    for (const KeyEntry& entry : mKeyMap)
        PlaceIn(table, slots - 1, entry.mCrc, entry.mpInfo);
    mpKeySlots = table;
    mKeySlotMask = static_cast<uint32_t>(slots - 1);
}

void PropertySet::SlotKey(uint64_t crc, KeyInfo* pInfo)
{
    const size_t count = mKeyMap.size();
    if (count >= kSlottedBelow)
    {
        DropKeySlots();
        return;
    }
    // The index already holds the key: a new or larger table takes it from there.
    if (mKeySlotMask == 0 || count * 2 > size_t(mKeySlotMask) + 1)
    {
        RebuildKeySlots();
        return;
    }
    PlaceIn(mpKeySlots, mKeySlotMask, crc, pInfo);
}

void PropertySet::UnslotKey(uint64_t crc)
{
    if (mKeySlotMask == 0)
    {
        // A set that shrank below the size of slotted sets takes a table again.
        if (mKeyMap.size() < kSlottedBelow / 2)
            RebuildKeySlots();
        return;
    }
    KeySlot* slots = mpKeySlots;
    const size_t mask = mKeySlotMask;
    size_t hole = static_cast<size_t>(crc) & mask;
    while (slots[hole].mpInfo != nullptr && slots[hole].mCrc != crc)
        hole = (hole + 1) & mask;
    if (slots[hole].mpInfo == nullptr)
        return;
    // Each key after the hole moves into it unless the hole lies before its home (then a probe
    // for it never passes the hole and it stays).
    for (size_t next = (hole + 1) & mask; slots[next].mpInfo != nullptr; next = (next + 1) & mask)
    {
        const size_t home = static_cast<size_t>(slots[next].mCrc) & mask;
        if (((next - home) & mask) >= ((next - hole) & mask))
        {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    slots[hole] = KeySlot{};
}
