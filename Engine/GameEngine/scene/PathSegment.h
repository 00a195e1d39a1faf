#pragma once

// The segments walk paths are made of: a straight segment between two points and a curved one with
// a tangent at each end, both on the PathBase interface and linked to their neighbours. They answer
// their ends, directions, length and the point at a distance along them; a straight segment keeps
// its length current as its ends are set, a curve rebuilds its form and length at the next query
// after a setter changed it.
//
// A copy takes the fields but not the links. Fields a default construction leaves are 0.

#include <cstdint>

#include "core/math/Vector3.h"
#include "meta/MetaFwd.h"

class PathBase
{
public:
    PathBase() = default;
    PathBase(const PathBase& other) : mPathIndex(other.mPathIndex) {}
    PathBase& operator=(const PathBase&) = delete;
    virtual ~PathBase() = default;

    virtual Vector3 GetStart() const = 0;
    virtual Vector3 GetEnd() const = 0;
    virtual float GetLength() = 0;
    // The point `distance` along the segment, clamped to its ends (a NaN distance gives the start).
    virtual Vector3 GetPositionAtDistance(float distance) = 0;
    virtual void SetStart(const Vector3& start) = 0;
    virtual void SetEnd(const Vector3& end) = 0;
    virtual Vector3 GetStartDirection() const = 0;
    virtual void SetStartDirection(const Vector3& direction) = 0;
    virtual Vector3 GetEndDirection() const = 0;
    virtual void SetEndDirection(const Vector3& direction) = 0;
    virtual float UpdateLength() = 0;
    // Derived data after the stored fields were read.
    virtual void Recompute() {}
    // A copy of the whole segment, unlinked; null when memory runs out.
    virtual PathBase* Clone() const = 0;
    // The description of the whole segment and its address: what its description's cast answers
    // for a segment held by its PathBase part.
    virtual MetaClassDescription* GetMetaClassDescription() const;
    virtual void* GetObjectPointer() { return this; }

    PathBase* mpPrev = nullptr;
    PathBase* mpNext = nullptr;
    int32_t mPathIndex = 0;
};

class PathSegment : public PathBase
{
public:
    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }
    Vector3 GetStart() const override { return mStart; }
    Vector3 GetEnd() const override { return mEnd; }
    float GetLength() override { return mLength; }
    Vector3 GetPositionAtDistance(float distance) override;
    void SetStart(const Vector3& start) override;
    void SetEnd(const Vector3& end) override;
    Vector3 GetStartDirection() const override { return mEnd - mStart; }
    // A straight segment's directions follow from its ends.
    void SetStartDirection(const Vector3&) override {}
    // The next segment's start direction, so a chain turns at the joint; the last its own.
    Vector3 GetEndDirection() const override;
    void SetEndDirection(const Vector3&) override {}
    float UpdateLength() override;
    void Recompute() override { UpdateLength(); }
    PathBase* Clone() const override;

    Vector3 mStart;
    Vector3 mEnd;
    uint32_t mStartNodeId = 0;
    uint32_t mEndNodeId = 0;
    float mLength = 0.0f;
};

class HermiteCurvePathSegment : public PathBase
{
public:
    static constexpr int kLengthChords = 16;

    MetaClassDescription* GetMetaClassDescription() const override;
    void* GetObjectPointer() override { return this; }
    Vector3 GetStart() const override { return mStart; }
    Vector3 GetEnd() const override { return mEnd; }
    float GetLength() override;
    Vector3 GetPositionAtDistance(float distance) override;
    void SetStart(const Vector3& start) override;
    void SetEnd(const Vector3& end) override;
    Vector3 GetStartDirection() const override { return mStartDir; }
    void SetStartDirection(const Vector3& direction) override;
    Vector3 GetEndDirection() const override { return mEndDir; }
    void SetEndDirection(const Vector3& direction) override;
    // Rebuilds the cubic and its chord table when flagged; the length.
    float UpdateLength() override;
    // The curve is built again before its length is next needed.
    void Recompute() override { mbRebuild = true; }
    PathBase* Clone() const override;

    // The point at curve parameter t in [0, 1] (the form rebuilt first when flagged).
    Vector3 Evaluate(float t);

    Vector3 mStart;
    Vector3 mEnd;
    Vector3 mStartDir;
    Vector3 mEndDir;
    // The cubic a t^3 + b t^2 + c t + d and the running length at each chord end (not stored).
    Vector3 mCubic[4];
    float mChordLengths[kLengthChords + 1] = {};
    bool mbRebuild = true;
    uint32_t mStartNodeId = 0;
    uint32_t mEndNodeId = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<PathBase>)
{
    return "PathBase";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<PathSegment>)
{
    return "PathSegment";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<HermiteCurvePathSegment>)
{
    return "HermiteCurvePathSegment";
}
template <>
MetaClassDescription* GetMetaClassDescription<PathBase>();
template <>
MetaClassDescription* GetMetaClassDescription<PathSegment>();
template <>
MetaClassDescription* GetMetaClassDescription<HermiteCurvePathSegment>();

// Start-up: the two segment kinds take their places in the engine's order of descriptions.
void RegisterPathSegmentTypes();
