#include "address/RootNameCache.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "address/ResourceConcreteLocation.h"
#include "address/ResourceLogicalLocation.h"
#include "core/memory/StdAllocator.h"

namespace
{
std::atomic<uint64_t> gNamesGeneration{1};

// Names remembered at most: past it the answers start over, so that a long run of names asked once
// (records made and let go) neither grows the memory without end nor makes every lookup a miss
// through a table far larger than the caches.
constexpr size_t kMaxRememberedNames = size_t{1} << 16;

// Locations are never deleted while a generation that saw them lasts (deleting one reports a
// change), so the answers are kept as plain pointers.
struct RootNameMemory
{
    std::mutex mLock;
    uint64_t mGeneration = 0;
    const ResourceLogicalLocation* mpRoot = nullptr;
    // Whether the tree of this generation may be remembered at all.
    bool mbRemembering = false;
    // Every new name adds an answer (creating a record looks its name up), so the answers' nodes
    // come from the size-class pools rather than the locked general heap.
    std::unordered_map<uint64_t, ResourceConcreteLocation*, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       StdAllocator<std::pair<const uint64_t, ResourceConcreteLocation*>>>
        mAnswers;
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
            auto found = memory.mAnswers.find(name.GetCRC());
            if (found != memory.mAnswers.end())
                return Ptr<ResourceConcreteLocation>(found->second);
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
            memory.mAnswers.clear();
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
    {
        if (memory.mAnswers.size() >= kMaxRememberedNames)
            memory.mAnswers.clear();
        memory.mAnswers.emplace(name.GetCRC(), found.Get());
    }
    return found;
}
