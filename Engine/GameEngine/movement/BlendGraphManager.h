#pragma once

// BlendGraphManager (resource extension "bgm"): the blend graphs an agent's walk animator moves it
// with (starting, looping and stopping, for free walking and for chored movement), its idle clip
// and the time it takes to go from one to the next. These are the stored records; the manager's
// runtime comes with its instances.
//
// A manager keeps, unstored and uncounted, the record of the handle through which the walk animator
// reached it (SetHandle), which the manager's runtime instance takes as its handle.

#include <cstdint>

#include "animation/AnimOrChore.h"
#include "meta/MetaFwd.h"
#include "movement/BlendGraph.h"
#include "resources/Handle.h"

class HandleObjectInfo;

class BlendGraphManager
{
public:
    void SetHandle(HandleObjectInfo* pRecord) { mpHandleRecord = pRecord; }
    // A new handle on the record, or an empty handle when none was set.
    Handle<BlendGraphManager> GetHandle() const;

    int32_t mVersion = 0;
    // The cross-fade from one graph to the next, in seconds.
    float mfTransitionTime = 0.3f;
    AnimOrChore mIdleAnimOrChore;
    Handle<BlendGraph> mhFreewalkStartGraph;
    Handle<BlendGraph> mhFreewalkLoopGraph;
    Handle<BlendGraph> mhFreewalkStopGraph;
    Handle<BlendGraph> mhChoredMovementStartGraph;
    Handle<BlendGraph> mhChoredMovementLoopGraph;
    Handle<BlendGraph> mhChoredMovementStopGraph;
    HandleObjectInfo* mpHandleRecord = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<BlendGraphManager>)
{
    return "BlendGraphManager";
}
template <>
MetaClassDescription* GetMetaClassDescription<BlendGraphManager>();
