#include "chore/WalkPath.h"

#include "scene/PathSegment.h"
#include "scene/WalkBoxes.h"

WalkPath::WalkPath(const WalkPath& other)
    : mName(other.mName), mDestination(other.mDestination), mhWalkBoxes(other.mhWalkBoxes), mTriangles(other.mTriangles)
{
    CopySegmentsFrom(other);
}

WalkPath& WalkPath::operator=(const WalkPath& other)
{
    if (this == &other)
        return *this;
    ClearSegments();
    mName = other.mName;
    mDestination = other.mDestination;
    mhWalkBoxes = other.mhWalkBoxes;
    mTriangles = other.mTriangles;
    CopySegmentsFrom(other);
    return *this;
}

WalkPath::~WalkPath()
{
    ClearSegments();
}

void WalkPath::CopySegmentsFrom(const WalkPath& other)
{
    for (PathBase* segment = other.mpFirst; segment; segment = segment->mpNext)
        AppendSegment(segment->Clone());
}

bool WalkPath::AppendSegment(PathBase* segment)
{
    if (!segment)
        return false;
    segment->mpPrev = mpLast;
    segment->mpNext = nullptr;
    segment->mPathIndex = mSegmentCount++;
    if (mpLast)
        mpLast->mpNext = segment;
    else
        mpFirst = segment;
    mpLast = segment;
    return true;
}

void WalkPath::ClearSegments()
{
    PathBase* segment = mpFirst;
    while (segment)
    {
        PathBase* next = segment->mpNext;
        delete segment;
        segment = next;
    }
    mpFirst = mpLast = nullptr;
    mSegmentCount = 0;
    mTriangles.Truncate(0);
}

float WalkPath::GetLength() const
{
    float length = 0.0f;
    for (PathBase* segment = mpFirst; segment; segment = segment->mpNext)
        length += segment->GetLength();
    return length;
}

PathBase* WalkPath::FindSegment(float distance, float* within) const
{
    float left = distance > 0.0f ? distance : 0.0f;
    PathBase* segment = mpFirst;
    while (segment && segment->mpNext)
    {
        const float length = segment->GetLength();
        if (left <= length)
            break;
        left -= length;
        segment = segment->mpNext;
    }
    *within = left;
    return segment;
}

Vector3 WalkPath::GetPosition(float distance) const
{
    float within = 0.0f;
    PathBase* segment = FindSegment(distance, &within);
    return segment ? segment->GetPositionAtDistance(within) : Vector3();
}

Vector3 WalkPath::GetDirection(float distance) const
{
    float within = 0.0f;
    PathBase* segment = FindSegment(distance, &within);
    return segment ? segment->GetStartDirection() : Vector3();
}

Vector3 WalkPath::GetEnd() const
{
    return mpLast ? mpLast->GetEnd() : Vector3();
}

bool WalkPath::ReachesDestination() const
{
    return mpLast && (mpLast->GetEnd() - mDestination).LengthSquared() <= kReachDistance * kReachDistance;
}
