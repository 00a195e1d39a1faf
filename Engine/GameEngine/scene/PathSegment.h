#pragma once

// The segments walk paths are made of, as stored records: a straight segment between two points
// and a curved one with a tangent at each end, both on the PathBase interface and linked to their
// neighbours. Walking, which builds paths and moves along them, brings the rest of their behaviour;
// here they hold their stored fields, answer where they start and which way, and keep a straight
// segment's length up to date.
//
// A copy takes the fields but not the links.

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
    virtual Vector3 GetStartDirection() const = 0;
    // Derived data after the stored fields were read.
    virtual void Recompute() {}

    PathBase* mpPrev = nullptr;
    PathBase* mpNext = nullptr;
    int32_t mPathIndex = -1;
};

class PathSegment : public PathBase
{
public:
    Vector3 GetStart() const override { return mStart; }
    Vector3 GetStartDirection() const override { return mEnd - mStart; }
    void Recompute() override { mLength = (mEnd - mStart).Length(); }

    Vector3 mStart;
    Vector3 mEnd;
    uint32_t mStartNodeId = 0;
    uint32_t mEndNodeId = 0;
    float mLength = 0.0f;
};

class HermiteCurvePathSegment : public PathBase
{
public:
    Vector3 GetStart() const override { return mStart; }
    Vector3 GetStartDirection() const override { return mStartDir; }
    // The curve is built again before its length is next needed.
    void Recompute() override { mbRebuild = true; }

    Vector3 mStart;
    Vector3 mEnd;
    Vector3 mStartDir;
    Vector3 mEndDir;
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
