#include "address/RootNameCache.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"

namespace
{
std::atomic<uint64_t> gNamesGeneration{1};

// The answers by name CRC, in one open-addressing block (linear probing, at most half full): every
// new name adds an answer (making a record looks its name up), so remembering one allocates
// nothing and a lookup touches one run of slots. The block stops growing at kMaxSlots; past that
// the answers start over, so that a long run of names asked once (records made and let go) neither
// grows the memory without end nor spreads the lookups over more than the caches hold. The empty
// name (CRC 0, which marks a free slot) is never remembered.
class RememberedAnswers
{
public:
    static constexpr size_t kFirstSlots = 1024;
    static constexpr size_t kMaxSlots = size_t{1} << 17;

    // True with *pLocation set when the name's answer is remembered.
    bool Find(uint64_t crc, ResourceConcreteLocation** pLocation) const
    {
        if (crc == 0 || mSlots.empty())
            return false;
        const size_t mask = mSlots.size() - 1;
        for (size_t i = static_cast<size_t>(crc) & mask;; i = (i + 1) & mask)
        {
            if (mSlots[i].mCrc == crc)
            {
                *pLocation = mSlots[i].mpLocation;
                return true;
            }
            if (mSlots[i].mCrc == 0)
                return false;
        }
    }

    // Remembers the name's answer (a name two threads asked at once keeps the first); nothing
    // when no block can be had.
    void Remember(uint64_t crc, ResourceConcreteLocation* location)
    {
        if (crc == 0)
            return;
        if ((mUsed + 1) * 2 > mSlots.size())
        {
            if (mSlots.size() >= kMaxSlots)
                Forget();
            else if (!Grow(mSlots.empty() ? kFirstSlots : mSlots.size() * 2))
                return;
        }
        if (Place(Slot{crc, location}))
            ++mUsed;
    }

    void Forget()
    {
        if (mUsed == 0)
            return;
        for (Slot& slot : mSlots)
            slot = Slot{0, nullptr};
        mUsed = 0;
    }

private:
    struct Slot
    {
        uint64_t mCrc;
        ResourceConcreteLocation* mpLocation;
    };

    // False when the name had a slot already.
    bool Place(const Slot& entry)
    {
        const size_t mask = mSlots.size() - 1;
        size_t i = static_cast<size_t>(entry.mCrc) & mask;
        while (mSlots[i].mCrc != 0)
        {
            if (mSlots[i].mCrc == entry.mCrc)
                return false;
            i = (i + 1) & mask;
        }
        mSlots[i] = entry;
        return true;
    }

    bool Grow(size_t slots)
    {
        std::vector<Slot> old;
        try
        {
            std::vector<Slot> fresh(slots, Slot{0, nullptr});
            old.swap(mSlots);
            mSlots.swap(fresh);
        }
        catch (const std::exception&)
        {
            return false;
        }
        for (const Slot& slot : old)
            if (slot.mCrc != 0)
                Place(slot);
        return true;
    }

    std::vector<Slot> mSlots;
    size_t mUsed = 0;
};

// Locations are never deleted while a generation that saw them lasts (deleting one reports a
// change), so the answers are kept as plain pointers.
struct RootNameMemory
{
    std::mutex mLock;
    uint64_t mGeneration = 0;
    const ResourceLogicalLocation* mpRoot = nullptr;
    // Whether the tree of this generation may be remembered at all.
    bool mbRemembering = false;
    RememberedAnswers mAnswers;
};

RootNameMemory& GetRootNameMemory()
{
    // Never destroyed: lookups may come late in shutdown.
    static RootNameMemory* sMemory = new RootNameMemory();
    return *sMemory;
}
} // namespace

void NoteResourceNamesChanged()
{
    gNamesGeneration.fetch_add(1, std::memory_order_acq_rel);
}

Ptr<ResourceConcreteLocation> LocateThroughRootNameCache(const Ptr<ResourceLogicalLocation>& root, const Symbol& name)
{
    RootNameMemory& memory = GetRootNameMemory();
    const uint64_t generation = gNamesGeneration.load(std::memory_order_acquire);
    bool current = false;
    {
        std::lock_guard<std::mutex> lock(memory.mLock);
        current = memory.mGeneration == generation && memory.mpRoot == root.Get();
        if (current)
        {
            if (!memory.mbRemembering)
                return root->LocateResource(name);
            ResourceConcreteLocation* remembered = nullptr;
            if (memory.mAnswers.Find(name.GetCRC(), &remembered))
                return Ptr<ResourceConcreteLocation>(remembered);
        }
    }
    if (!current)
    {
        // A new generation: the tree is asked (outside the lock, as locations take their own)
        // whether it reports every change.
        const bool remembering = root->AllReportNameChanges();
        std::lock_guard<std::mutex> lock(memory.mLock);
        if (gNamesGeneration.load(std::memory_order_acquire) == generation)
        {
            memory.mAnswers.Forget();
            memory.mGeneration = generation;
            memory.mpRoot = root.Get();
            memory.mbRemembering = remembering;
        }
        if (!remembering)
            return root->LocateResource(name);
    }
    Ptr<ResourceConcreteLocation> found = root->LocateResource(name);
    std::lock_guard<std::mutex> lock(memory.mLock);
    // Remembered only when nothing changed while the tree was asked.
    if (memory.mGeneration == generation && memory.mpRoot == root.Get() && memory.mbRemembering &&
        gNamesGeneration.load(std::memory_order_acquire) == generation)
        memory.mAnswers.Remember(name.GetCRC(), found.Get());
    return found;
}
