// The key walk's sets: the hierarchy in lookup order, each set once.

#include "properties/PropertyKeyWalk.h"

#include <algorithm>

namespace
{
// The sets reached so far with the least depth each was reached at. Most hierarchies fit the
// inline room; a larger one moves to the heap.
struct ReachedSets
{
    struct Reached
    {
        PropertySet* mpSet;
        int32_t mDepth;
    };
    static constexpr size_t kInline = 16;

    Reached mInline[kInline];
    std::vector<Reached> mHeap;
    Reached* mpSets = mInline;
    size_t mCount = 0;
    size_t mCapacity = kInline;

    Reached* Find(const PropertySet* pSet)
    {
        for (size_t i = 0; i < mCount; ++i)
            if (mpSets[i].mpSet == pSet)
                return &mpSets[i];
        return nullptr;
    }

    void Add(PropertySet* pSet, int32_t depth)
    {
        if (mCount == mCapacity)
        {
            mHeap.resize(mCapacity * 2);
            if (mpSets == mInline)
                std::copy(mInline, mInline + mCount, mHeap.begin());
            mpSets = mHeap.data();
            mCapacity = mHeap.size();
        }
        mpSets[mCount++] = Reached{pSet, depth};
    }
};

void Reach(ReachedSets& reached, PropertySet* pSet, int32_t depth)
{
    // A set reached again no nearer than before adds nothing: its keys, and every set above it that
    // this visit could reach, came earlier. Reached nearer, it may reach sets the depth limit hid.
    if (ReachedSets::Reached* seen = reached.Find(pSet))
    {
        if (seen->mDepth <= depth)
            return;
        seen->mDepth = depth;
    }
    else
    {
        reached.Add(pSet, depth);
    }
    if (depth >= PropertySet::kMaxParentDepth)
        return;
    for (const PropertySet::ParentInfo& parent : pSet->GetParentList())
        if (PropertySet* set = parent.mhParent.GetObject())
            Reach(reached, set, depth + 1);
}

void AddCursor(PropertyKeyWalk::Cursors& cursors, PropertySet& set)
{
    const PropertySet::KeyMap& keys = set.GetKeyMap();
    if (!keys.empty())
        cursors.Add(PropertyKeyWalk::Cursor{keys.data(), keys.data() + keys.size()});
}
} // namespace

void PropertyKeyWalk::Cursors::Add(const Cursor& cursor)
{
    if (mpCursors == mInline && mCount == kInline)
    {
        mHeap.assign(mInline, mInline + mCount);
        mpCursors = nullptr;
    }
    if (mpCursors != mInline)
    {
        mHeap.push_back(cursor);
        mpCursors = mHeap.data();
        ++mCount;
        return;
    }
    mInline[mCount++] = cursor;
}

void PropertyKeyWalk::Collect(PropertySet& set, bool includeParents, Cursors& cursors)
{
    if (!includeParents)
    {
        AddCursor(cursors, set);
        return;
    }
    ReachedSets reached;
    Reach(reached, &set, 0);
    for (size_t i = 0; i < reached.mCount; ++i)
        AddCursor(cursors, *reached.mpSets[i].mpSet);
}
