#pragma once

// Shares uniform blocks whose values are equal: mesh batches ask for their "BufferBatch" block and
// tool materials for their "BufferMaterial_Tool" block, and equal blocks share one 256-byte slot of
// a page buffer holding 256 slots, found by a 32-bit hash of the values. Each slot keeps the values
// it was made for, so two blocks whose hashes collide still get slots of their own. Game thread
// only; one global, made at render start and destroyed at render shutdown.

#include "core/object/ListNode.h"
#include "render/effects/EffectParameterTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class EffectParameterGroup;
class QXEffectParameterBuffer;
class RenderFrameUpdateList;
struct DefaultTextureBinding;

constexpr int32_t kEffectBufferBatchType = 4;         // "BufferBatch"
constexpr int32_t kEffectBufferMaterialToolType = 25; // "BufferMaterial_Tool"
constexpr uint32_t kBatchValueWords = 26;             // 6 four-float vectors, then 2 floats
constexpr uint32_t kToolMaterialValueWords = 4;       // one four-float vector
constexpr int32_t kParameterBufferPageSlots = 256;

// A slot handed to the user; {-1, -1} is none.
struct EffectParameterSlotRef
{
    uint16_t mPage = 0xFFFF;
    uint16_t mSlot = 0xFFFF;

    bool IsNone() const { return mPage == 0xFFFF && mSlot == 0xFFFF; }
    bool operator==(const EffectParameterSlotRef&) const = default;
};

// The 32-bit FNV-1 step over the bytes with an offset basis of 0.
uint32_t HashParameterBlockValues(const void* values, uint32_t bytes);

// Sets the bit of every texture parameter type whose default (entry type - 43) is set.
void AddDefaultTextureTypes(const DefaultTextureBinding* table, EffectParameterMask& mask);

class EffectParameterBufferCache
{
public:
    struct Slot
    {
        int16_t mNextFree = -1; // -1 ends the free chain (and marks a slot in use)
        uint32_t mUseCount = 0;
        uint32_t mHash = 0;
        uint32_t mValues[kBatchValueWords] = {};
    };

    struct Page : ListNode<Page, 0>
    {
        QXEffectParameterBuffer* mpBuffer = nullptr; // one reference held
        int16_t mFreeHead = 0;
        uint16_t mId = 0;
    };

    // One sub-cache: the pages, their slots, the slots findable by hash, the next page id.
    class SubCache
    {
    public:
        SubCache(int32_t parameterType, uint32_t valueWords);
        ~SubCache();
        SubCache(const SubCache&) = delete;
        SubCache& operator=(const SubCache&) = delete;

        // The slot holding exactly these values, or none.
        EffectParameterSlotRef Find(uint32_t hash, const void* values) const;
        // The same slot with one use added and its range bound in the group (which may be null);
        // none, and nothing changed, when no slot holds the values.
        EffectParameterSlotRef Acquire(uint32_t hash, const void* values, EffectParameterGroup* group);
        // Releases `ref`, then takes one use of the slot holding exactly these values and binds it
        // in the group (which may be null): true, `ref` naming that slot. False, `ref` none and
        // nothing else changed, when no slot holds the values once `ref` is released.
        [[gnu::always_inline]] inline bool Reacquire(EffectParameterSlotRef& ref, uint32_t hash, const void* values,
                                                     EffectParameterGroup* group);
        // Adds one use to a slot in use and binds its range in the group (which may be null).
        bool AddUse(EffectParameterSlotRef ref, EffectParameterGroup* group);
        // A write pointer for the slot's block, from the update list; null when the slot does not
        // exist or no memory.
        void* GetWritePointer(EffectParameterSlotRef ref, RenderFrameUpdateList& list);
        // The page of that id, or null.
        Page* FindPage(uint16_t id) const;
        // Drops one use; the last frees the slot. The reference becomes none.
        void Release(EffectParameterSlotRef& ref);
        // A new slot for the values (hash and values stored, one use not yet counted); none when no
        // page can be made.
        EffectParameterSlotRef Allocate(uint32_t hash, const void* values);

        const LinkedList<Page, 0>& GetPages() const { return mPages; }
        uint32_t GetSlotWords() const { return mSlotWords; }
        uint32_t GetBlockWords() const { return mBlockWords; }
        // The slots in use, each findable by its hash.
        size_t GetHashCount() const { return mIndexed; }
        const Slot* GetSlot(EffectParameterSlotRef ref) const;

    private:
        // A slot's place in the flat slot array (page id x 256 + slot), or -1 for none or no such page.
        int32_t IndexOf(EffectParameterSlotRef ref) const;
        static EffectParameterSlotRef RefOf(int32_t index)
        {
            return EffectParameterSlotRef{uint16_t(index / kParameterBufferPageSlots),
                                          uint16_t(index % kParameterBufferPageSlots)};
        }
        // The flat index of the slot holding exactly these values, or -1. Inlined: a hit is little
        // more than its hash and this probe, and calls around the probe cost it a tenth.
        [[gnu::always_inline]] inline int32_t FindValues(uint32_t hash, const void* values) const;
        void Bind(int32_t index, EffectParameterGroup* group) const;
        // The hash index: open addressing, linear probing, at most half full. An entry names a slot
        // in use by its flat index and keeps its hash, so a probe past another block reads no slot.
        struct IndexEntry
        {
            uint32_t mHash = 0;
            int32_t mSlot = -1; // -1: empty
        };
        uint32_t HomeOf(uint32_t hash) const { return (hash * 0x9E3779B1u) >> mIndexShift; }
        // The index entry of a slot in use, or -1.
        int32_t FindIndexEntry(uint32_t hash, int32_t slot) const;
        void Insert(uint32_t hash, int32_t slot);
        void EraseIndexEntry(uint32_t at);
        // Makes the index room for this many slots, keeping it at most half full.
        void GrowIndex(size_t slots);
        // Whether the slot holds a block (rather than waiting on its page's free chain).
        bool InUse(int32_t index) const;

        int32_t mParameterType;
        uint32_t mValueWords;
        uint32_t mBlockWords; // the type's block size
        uint32_t mSlotWords;  // the block size rounded up to 64 words: every slot on 256 bytes
        LinkedList<Page, 0> mPages;
        // The pages by id: ids are handed out from 0 in order and a page lives as long as the cache.
        std::vector<Page*> mPagesById;
        // Every page's slots, the page of id p holding [p x 256, p x 256 + 256).
        std::vector<Slot> mSlots;
        std::vector<IndexEntry> mIndex;
        uint32_t mIndexShift = 32;
        size_t mIndexed = 0;
        uint16_t mNextPageId = 0;
    };

    EffectParameterBufferCache();

    // Releases `ref`, then finds or makes the slot holding the 26 "BufferBatch" values (packing a
    // new slot's block through the update list), adds one use, binds it in the group and stores it
    // in `ref`. None when no page or no upload memory could be had.
    void Get(EffectParameterSlotRef& ref, EffectParameterGroup* group, RenderFrameUpdateList& list,
             const float* values);
    void Release(EffectParameterSlotRef& ref) { mBatch.Release(ref); }
    // The same for "BufferMaterial_Tool" blocks (4 values, copied as they are).
    void GetToolMaterial(EffectParameterSlotRef& ref, EffectParameterGroup* group, RenderFrameUpdateList& list,
                         const float* values);
    void ReleaseToolMaterial(EffectParameterSlotRef& ref) { mToolMaterial.Release(ref); }

    SubCache& GetBatchCache() { return mBatch; }
    SubCache& GetToolMaterialCache() { return mToolMaterial; }

private:
    SubCache mBatch;
    SubCache mToolMaterial;
};

// Makes the global cache unless it exists; false when there is no memory for it.
bool CreateEffectParameterBufferCache();
// Drops every page's buffer and frees the pages and the cache (nothing without one).
void DestroyEffectParameterBufferCache();
// The cache, or null outside render start-up to shutdown.
EffectParameterBufferCache* GetEffectParameterBufferCache();
