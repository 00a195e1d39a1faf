#pragma once

// Blend graphs (resource extension "bgh"): clips placed at points of a parameter space (one to
// three parameters, such as speed and turn), each with the correspondence points that line up the
// phases of its clip with the others', so that the walk animator blends the clips around the
// parameters it is driven with. These are the stored records; the graphs' runtime comes with the
// blend-graph instances.
//
// A graph keeps, unstored and uncounted, the record of the handle through which its manager's
// instance reached it (SetHandle), which the graph's runtime instance takes as its handle.

#include <cstdint>
#include <memory>

#include "animation/AnimOrChore.h"
#include "containers/DCArray.h"
#include "core/math/Vector3.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/EnumWrapperTables.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"

class Agent;
class BlendGraphGeometry;
class BlendGraphInst;
class HandleObjectInfo;
class PlaybackController;
template <class T>
class Ptr;

// A point of a clip's phase (its time in seconds) that lines up with the same point of the other
// clips of the graph; its flags say what happens there (a foot down, a loop point...).
class CorrespondencePoint
{
public:
    Flags mFlags;
    Flags mSteeringFlags;
    float mfTime = 0.0f;
    String mComment;
};

// One clip of a graph at its parameter values.
class BlendEntry
{
public:
    Vector3 mParameterValues;
    AnimOrChore mAnimOrChore;
    float mfAnimOrChoreLength = 0.0f;
    String mComment;
    DCArray<CorrespondencePoint> mCorrespondencePoints;

    // Appends pointers to the points in ascending time; of points with equal times only the last
    // in array order is kept.
    void GetSortedCorrespondencePoints(DCArray<const CorrespondencePoint*>& out) const;
};

class BlendGraph
{
public:
    using EnumBlendGraphType = BlendGraph_EnumBlendGraphType;
    enum BlendGraphType : int32_t
    {
        eBlendgraph_Looping = 0,
        eBlendgraph_NonLooping = 1,
    };

    BlendGraph() { mBlendGraphType.mVal = eBlendgraph_Looping; }

    // The record of the handle through which the graph was reached (not counted, never stored).
    void SetHandle(HandleObjectInfo* pRecord) { mpHandleRecord = pRecord; }
    // A new handle on that record, or an empty handle when none was set.
    Handle<BlendGraph> GetHandle() const;
    // A running instance of the graph on the agent, driven by the graph controller, through the
    // graph's handle (movement/BlendGraphInst.cpp). The caller owns it.
    std::unique_ptr<BlendGraphInst> CreateInstance(Ptr<Agent> agent, Ptr<PlaybackController> controller);

    int32_t mNumDimensions = 0;
    int32_t mNumGeometryDimensions = 0;
    int32_t mVersion = 0;
    DCArray<Symbol> mParameters;
    DCArray<float> mDampeningConstants;
    DCArray<BlendEntry> mEntries;
    // The lookup structure (null when the file had none), shared by the graph's copies and never
    // changed after loading.
    std::shared_ptr<const BlendGraphGeometry> mpGeometry;
    HandleObjectInfo* mpHandleRecord = nullptr;
    EnumBlendGraphType mBlendGraphType;
    bool mDampen = false;
    float mfTimeScale = 1.0f;
    String mComment;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<CorrespondencePoint>)
{
    return "CorrespondencePoint";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<BlendEntry>)
{
    return "BlendEntry";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<BlendGraph>)
{
    return "BlendGraph";
}
template <>
MetaClassDescription* GetMetaClassDescription<CorrespondencePoint>();
template <>
MetaClassDescription* GetMetaClassDescription<BlendEntry>();
template <>
MetaClassDescription* GetMetaClassDescription<BlendGraph>();
