// The screen pick's flat copy of the selectable list, rebuilt on list changes and refreshed entry by
// entry when nodes move.

#include "scene/select/SelectablePickCache.h"

#include "containers/DArray.h"
#include "core/math/Transform.h"
#include "scene/agent/Agent.h"
#include "scene/agent/Node.h"
#include "scene/select/Selectable.h"

namespace
{
struct SelectablePickCacheState
{
    DArray<SelectablePickEntry> entries;
    // Entries whose node moved since they were read; each is listed once (its `moved` flag), so
    // the array never outgrows the capacity reserved beside the entries.
    DArray<int32_t> moved;
    bool stale = true;
};

SelectablePickCacheState gPickCache;

void ReleasePickCacheStorage()
{
    gPickCache.entries.AddCapacity(-gPickCache.entries.mCapacity);
    gPickCache.moved.AddCapacity(-gPickCache.moved.mCapacity);
}

bool ReservePickCacheStorage(int32_t count)
{
    DArray<SelectablePickEntry>& entries = gPickCache.entries;
    DArray<int32_t>& moved = gPickCache.moved;
    entries.mSize = 0;
    moved.mSize = 0;
    return (entries.mCapacity >= count || entries.AddCapacity(count - entries.mCapacity)) &&
           (moved.mCapacity >= count || moved.AddCapacity(count - moved.mCapacity));
}

// Fills the entry of a listed selectable and puts its watch on its agent's node.
void FillPickCacheEntry(Selectable* s, int32_t slot, SelectablePickEntry& entry)
{
    Agent* agent = s->GetAgent();
    Scene* scene = agent ? agent->GetScene() : nullptr;
    Node* node = scene ? agent->GetNode() : nullptr;
    entry = {s, nullptr, Vector3(), 0};
    if (!node)
    {
        s->mNodeWatch.Detach();
        s->mNodeWatch.mSlot = -1;
        return;
    }
    if (s->mNodeWatch.GetNode() != node)
        node->AddListener(&s->mNodeWatch);
    s->mNodeWatch.mSlot = slot;
    entry.scene = scene;
    entry.position = node->GetGlobalTransform().mTrans;
}

bool RebuildPickCache()
{
    const int32_t count = Selectable::List().GetCount();
    if (!ReservePickCacheStorage(count))
        return false;
    DArray<SelectablePickEntry>& entries = gPickCache.entries;
    for (Selectable* s = Selectable::List().GetHead(); s; s = LinkedList<Selectable, 0>::Next(s))
    {
        FillPickCacheEntry(s, entries.mSize, entries.mpStorage[entries.mSize]);
        ++entries.mSize;
    }
    gPickCache.stale = false;
    return true;
}

// Reads the world positions of the entries whose node moved.
void RefreshMovedPickCacheEntries()
{
    DArray<int32_t>& moved = gPickCache.moved;
    for (int32_t i = 0; i < moved.mSize; ++i)
    {
        SelectablePickEntry& entry = gPickCache.entries[moved[i]];
        entry.moved = 0;
        if (Node* node = entry.selectable->mNodeWatch.GetNode())
            entry.position = node->GetGlobalTransform().mTrans;
    }
    moved.mSize = 0;
}

void MarkPickCacheEntryMoved(int32_t slot)
{
    if (gPickCache.stale || slot < 0 || slot >= gPickCache.entries.mSize)
        return;
    SelectablePickEntry& entry = gPickCache.entries[slot];
    if (entry.moved)
        return;
    entry.moved = 1;
    if (!gPickCache.moved.Push(slot))
        gPickCache.stale = true;
}
} // namespace

void SelectableNodeWatch::OnNodeInvalidated(Node*)
{
    MarkPickCacheEntryMoved(mSlot);
}

void SelectableNodeWatch::OnNodeParentChanged()
{
    MarkPickCacheEntryMoved(mSlot);
}

bool RefreshSelectablePickCache(const SelectablePickEntry*& entries, int32_t& count)
{
    if (gPickCache.stale && !RebuildPickCache())
    {
        gPickCache.entries.mSize = 0;
        return false;
    }
    RefreshMovedPickCacheEntries();
    entries = gPickCache.entries.mpStorage;
    count = gPickCache.entries.mSize;
    return true;
}

void MarkSelectablePickCacheStale()
{
    gPickCache.stale = true;
    gPickCache.entries.mSize = 0;
    gPickCache.moved.mSize = 0;
    if (Selectable::List().GetCount() == 0)
        ReleasePickCacheStorage();
}
