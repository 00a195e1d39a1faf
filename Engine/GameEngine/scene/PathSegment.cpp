#include "scene/PathSegment.h"

#include <cmath>
#include <new>

namespace
{
// The fraction of `length` that `distance` makes, clamped to [0, 1]; NaN gives 0.
float PathFraction(float distance, float length)
{
    const float t = distance / length;
    if (!(t > 0.0f))
        return 0.0f;
    return t >= 1.0f ? 1.0f : t;
}
} // namespace

Vector3 PathSegment::GetPositionAtDistance(float distance)
{
    const float t = PathFraction(distance, mLength);
    return Vector3(mStart.x + (mEnd.x - mStart.x) * t, mStart.y + (mEnd.y - mStart.y) * t,
                   mStart.z + (mEnd.z - mStart.z) * t);
}

void PathSegment::SetStart(const Vector3& start)
{
    mStart = start;
    UpdateLength();
}

void PathSegment::SetEnd(const Vector3& end)
{
    mEnd = end;
    UpdateLength();
}

Vector3 PathSegment::GetEndDirection() const
{
    return mpNext ? mpNext->GetStartDirection() : GetStartDirection();
}

float PathSegment::UpdateLength()
{
    const float dx = mStart.x - mEnd.x;
    const float dy = mStart.y - mEnd.y;
    const float dz = mStart.z - mEnd.z;
    mLength = std::sqrt(dx * dx + dy * dy + dz * dz);
    return mLength;
}

PathBase* PathSegment::Clone() const
{
    return new (std::nothrow) PathSegment(*this);
}

float HermiteCurvePathSegment::GetLength()
{
    return UpdateLength();
}

void HermiteCurvePathSegment::SetStart(const Vector3& start)
{
    mStart = start;
    mbRebuild = true;
}

void HermiteCurvePathSegment::SetEnd(const Vector3& end)
{
    mEnd = end;
    mbRebuild = true;
}

void HermiteCurvePathSegment::SetStartDirection(const Vector3& direction)
{
    mStartDir = direction;
    mbRebuild = true;
}

void HermiteCurvePathSegment::SetEndDirection(const Vector3& direction)
{
    mEndDir = direction;
    mbRebuild = true;
}

float HermiteCurvePathSegment::UpdateLength()
{
    if (mbRebuild)
    {
        // Hermite basis: p(t) = (2t^3 - 3t^2 + 1) p0 + (t^3 - 2t^2 + t) m0 + (-2t^3 + 3t^2) p1 + (t^3 - t^2) m1.
        mCubic[0] = mStart * 2.0f + mStartDir - mEnd * 2.0f + mEndDir;
        mCubic[1] = mStart * -3.0f - mStartDir * 2.0f + mEnd * 3.0f - mEndDir;
        mCubic[2] = mStartDir;
        mCubic[3] = mStart;
        mbRebuild = false;
        Vector3 previous = mStart;
        mChordLengths[0] = 0.0f;
        for (int i = 1; i <= kLengthChords; ++i)
        {
            const Vector3 point = Evaluate(static_cast<float>(i) / kLengthChords);
            mChordLengths[i] = mChordLengths[i - 1] + (point - previous).Length();
            previous = point;
        }
    }
    return mChordLengths[kLengthChords];
}

Vector3 HermiteCurvePathSegment::Evaluate(float t)
{
    if (mbRebuild)
        UpdateLength();
    return ((mCubic[0] * t + mCubic[1]) * t + mCubic[2]) * t + mCubic[3];
}

Vector3 HermiteCurvePathSegment::GetPositionAtDistance(float distance)
{
    const float length = UpdateLength();
    const float target = PathFraction(distance, length) * length;
    int chord = 1;
    while (chord < kLengthChords && mChordLengths[chord] < target)
        ++chord;
    const float chordStart = mChordLengths[chord - 1];
    const float chordLength = mChordLengths[chord] - chordStart;
    const float within = chordLength > 0.0f ? (target - chordStart) / chordLength : 0.0f;
    return Evaluate((static_cast<float>(chord - 1) + within) / kLengthChords);
}

PathBase* HermiteCurvePathSegment::Clone() const
{
    return new (std::nothrow) HermiteCurvePathSegment(*this);
}
