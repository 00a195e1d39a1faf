// A blend graph's time: one phase on the blended time line, whose points are the contribution-
// weighted average of the entries' correspondence point times, placed every frame at the same
// fraction of the same segment on every entry's own time line. Forced ends stop the phase; ease-out
// windows tell the manager where another graph may take over, and that graph enters the matching
// ease-in window at the same fraction.

#include <cmath>

#include "chore/ChoreAgentInst.h"
#include "movement/BlendGraphInst.h"

namespace
{
// t within [a, b] on the blended time line.
bool BlendPhaseInSegment(float t, float a, float b)
{
    return a <= t && t <= b;
}

float BlendFractionBetween(float t, float a, float b)
{
    const float span = b - a;
    return span != 0.0f ? (t - a) / span : 0.0f;
}

// The entry time at fraction d of the entry's segment from point a to point a + 1.
float BlendInterpolate(float qa, float qb, float d)
{
    return qa + (qb - qa) * d;
}
} // namespace

float BlendGraphInst::EntryPointTime(const BlendEntryInst& entry, int32_t j) const
{
    return j >= 0 && j < entry.mSortedPoints.GetSize() ? entry.mSortedPoints[j]->mfTime : 0.0f;
}

float BlendGraphInst::CycleLength() const
{
    const int32_t n = mGraphPoints.GetSize();
    return n > 0 ? mGraphPoints[n - 1].mfTime : 0.0f;
}

void BlendGraphInst::BlendCorrespondenceTimes()
{
    for (int32_t j = 0; j < mGraphPoints.GetSize(); ++j)
    {
        float time = 0.0f;
        for (const std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
            if (entry->mpController && entry->mpController->IsPlaying())
                time += entry->mpController->mContribution * EntryPointTime(*entry, j);
        mGraphPoints[j].mfTime = time;
    }
}

bool BlendGraphInst::ApplyWeightsAndAdvance(float dt, bool looping, bool syncOnly)
{
    if (!syncOnly && (mFlags & eGraph_ForcedEnd) != 0)
        dt = 0.0f;
    ApplyWeights(syncOnly);
    if (syncOnly)
    {
        SetEntryTimesFromPhase();
        return false;
    }
    float t = mTime + dt;
    const bool ended = WrapTime(t, looping);
    if (ended)
        RequestMoverReanchor(mpAgent.Get());
    AdvanceEntries(dt, t);
    mTime = t;
    return ended && !looping;
}

bool BlendGraphInst::WrapTime(float& t, bool looping)
{
    if ((mFlags & eGraph_ForcedEnd) != 0)
        return true;
    const int32_t n = mGraphPoints.GetSize();
    const float cycle = CycleLength();
    if (n > 0 && cycle < t && cycle >= 0.0f)
    {
        if (!looping)
            t = cycle;
        else if (cycle != 0.0f)
            t -= std::trunc(t / cycle) * cycle;
        return true;
    }
    if (n <= 2)
        return false;
    // The last segment is not searched: a forced end there would stop nothing the end does not.
    for (int32_t j = 0; j <= n - 3; ++j)
        if (BlendPhaseInSegment(t, mGraphPoints[j].mfTime, mGraphPoints[j + 1].mfTime))
        {
            if (!mGraphPoints[j].mFlags.Test(kBlendPointForceEnd))
                return false;
            mFlags |= eGraph_ForcedEnd;
            t = mGraphPoints[j].mfTime;
            return true;
        }
    return false;
}

void BlendGraphInst::AdvanceEntries(float, float t)
{
    const int32_t n = mGraphPoints.GetSize();
    int32_t segment = -1;
    for (int32_t j = 0; j + 1 < n; ++j)
        if (BlendPhaseInSegment(t, mGraphPoints[j].mfTime, mGraphPoints[j + 1].mfTime))
        {
            segment = j;
            break;
        }
    if (n > 0 && t > CycleLength())
        segment = n;

    const bool looping = IsLooping();
    for (std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
    {
        float time = 0.0f;
        if (segment == n)
        {
            entry->mfTime = EntryPointTime(*entry, entry->mSortedPoints.GetSize() - 1);
            continue;
        }
        if (segment >= 0)
        {
            const float d = BlendFractionBetween(t, mGraphPoints[segment].mfTime, mGraphPoints[segment + 1].mfTime);
            time = BlendInterpolate(EntryPointTime(*entry, segment), EntryPointTime(*entry, segment + 1), d);
        }
        else if (n > 0 && mGraphPoints[0].mfTime != 0.0f && t >= 0.0f && t <= mGraphPoints[0].mfTime)
        {
            time = t / mGraphPoints[0].mfTime * EntryPointTime(*entry, 0);
        }
        if (!looping && entry->mpEntry != nullptr && time > entry->mpEntry->mfAnimOrChoreLength)
            time = entry->mpEntry->mfAnimOrChoreLength;
        entry->mfTime = time;
    }
    if (segment >= 0 && segment < n)
        UpdateEaseOutWindow(segment, t);

    if (segment == mCurrentPoint)
        return;
    if (segment != -1)
    {
        // Past the last point, the last point's steering holds.
        const Flags steering = mGraphPoints[segment < n ? segment : n - 1].mSteeringFlags;
        if (steering.Test(kBlendSteeringOn))
            mFlags |= eGraph_ManualSteering;
        else if (steering.Test(kBlendSteeringOff))
            mFlags &= ~eGraph_ManualSteering;
    }
    mCurrentPoint = segment;
}

void BlendGraphInst::SetEntryTimesFromPhase()
{
    const int32_t n = mGraphPoints.GetSize();
    int32_t a = 0;
    for (int32_t j = 0; j + 1 < n; ++j)
        if (BlendPhaseInSegment(mTime, mGraphPoints[j].mfTime, mGraphPoints[j + 1].mfTime))
        {
            a = j;
            break;
        }
    float d = 0.0f;
    if (a + 1 < n && mTime > mGraphPoints[a].mfTime)
        d = BlendFractionBetween(mTime, mGraphPoints[a].mfTime, mGraphPoints[a + 1].mfTime);
    for (std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
        if (entry->mSortedPoints.GetSize() > a + 1)
            entry->mfTime = BlendInterpolate(EntryPointTime(*entry, a), EntryPointTime(*entry, a + 1), d);
}

void BlendGraphInst::ApplyEntryTimes()
{
    for (std::unique_ptr<BlendEntryInst>& entry : mEntryInsts)
    {
        const float length = entry->mpEntry != nullptr ? entry->mpEntry->mfAnimOrChoreLength : 0.0f;
        float local = entry->mfTime;
        if (length != 0.0f)
            local -= std::trunc(entry->mfTime / length) * length;
        if (entry->mpController)
            entry->mpController->SetTime(local);
        if (entry->mpChoreAgentInst)
            entry->mpChoreAgentInst->UpdateTimeSync(local);
    }
}

void BlendGraphInst::UpdateEaseOutWindow(int32_t segment, float t)
{
    const int32_t n = mGraphPoints.GetSize();
    if (n == 0)
        return;
    const int32_t current = mEaseLetter >= 0 && mEaseLetter <= kBlendEaseLetterCount ? mEaseLetter : 0;
    uint32_t endMask = kBlendEaseLetters[current].mOutEnd;
    const bool fading = (mFlags & (eGraph_InTransition | eGraph_TransitionHold)) != 0;

    // Backwards to the start of the window the phase lies in.
    int32_t letter = current;
    uint32_t seenEnds = 0;
    int32_t position = segment < n ? segment : n - 1;
    bool found = false;
    for (int32_t step = 0; step < n && !found; ++step)
    {
        const uint32_t bits = mGraphPoints[position].mFlags.mFlags;
        if (fading)
        {
            found = letter != 0 && (bits & kBlendEaseLetters[letter].mOutStart) != 0;
        }
        else
        {
            for (int32_t l = 1; l <= kBlendEaseLetterCount && !found; ++l)
                if ((bits & kBlendEaseLetters[l].mOutStart) != 0 && (seenEnds & kBlendEaseLetters[l].mOutEnd) == 0)
                {
                    letter = l;
                    found = true;
                }
            if (!found)
            {
                seenEnds |= bits & kBlendEaseOutEndMask;
                if (endMask != 0 && (bits & endMask) != 0)
                {
                    letter = 0;
                    endMask = 0;
                }
            }
        }
        if (!found)
            position = position > 0 ? position - 1 : n - 1;
    }
    if (!found)
        position = 0;
    const float start = found ? mGraphPoints[position].mfTime : 0.0f;

    if (letter == 0 && letter != current)
    {
        mEaseFraction = 1.0f;
        mEaseLetter = 0;
        return;
    }
    if (letter == 0)
        return;
    // Forwards to the end of that window.
    const float cycle = CycleLength();
    for (int32_t step = 0, i = position; step < n; ++step, i = i + 1 < n ? i + 1 : 0)
    {
        if (!mGraphPoints[i].mFlags.Test(kBlendEaseLetters[letter].mOutEnd))
            continue;
        const float end = mGraphPoints[i].mfTime;
        float fraction = ((t >= start ? t : t + cycle) - start) / ((end >= start ? end : end + cycle) - start);
        if (letter != current)
            fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
        mEaseFraction = fraction;
        break;
    }
    mEaseLetter = letter;
}

bool BlendGraphInst::HasEaseIn(int32_t letter) const
{
    if (letter <= 0 || letter > kBlendEaseLetterCount)
        return false;
    for (int32_t j = 0; j < mGraphPoints.GetSize(); ++j)
        if (mGraphPoints[j].mFlags.Test(kBlendEaseLetters[letter].mInStart))
            return true;
    return false;
}

bool BlendGraphInst::SyncToEaseIn(int32_t letter, float fraction)
{
    if (letter <= 0 || letter > kBlendEaseLetterCount)
        return false;
    const BlendEaseLetterBits& bits = kBlendEaseLetters[letter];
    const int32_t n = mGraphPoints.GetSize();
    const float cycle = CycleLength();
    for (int32_t j = 0; j < n; ++j)
    {
        if (!mGraphPoints[j].mFlags.Test(bits.mInStart))
            continue;
        const float start = mGraphPoints[j].mfTime;
        int32_t endIndex = -1;
        for (int32_t step = 0, i = j + 1 < n ? j + 1 : 0; step < n; ++step, i = i + 1 < n ? i + 1 : 0)
            if (mGraphPoints[i].mFlags.Test(bits.mInEnd))
            {
                endIndex = i;
                break;
            }
        if (endIndex < 0)
            continue;
        const float end = mGraphPoints[endIndex].mfTime;

        const Vector3 parameters = ReadParameters();
        if ((mFlags & eGraph_ParametersLatched) == 0)
        {
            UpdateWeights(0.0f, parameters, false);
            if (!IsLooping())
                mFlags |= eGraph_ParametersLatched;
        }
        if ((mFlags & eGraph_ForcedEnd) == 0)
        {
            float target = ((end >= start ? end : end + cycle) - start) * fraction + start;
            for (int32_t step = 0, i = j; step < n; ++step, i = i + 1 < n ? i + 1 : 0)
            {
                const float time = mGraphPoints[i].mfTime + (mGraphPoints[i].mfTime < start ? cycle : 0.0f);
                if (time > target)
                    break;
                if (mGraphPoints[i].mFlags.Test(kBlendPointForceEnd))
                {
                    mFlags |= eGraph_ForcedEnd;
                    target = time;
                    break;
                }
            }
            mTime = target > cycle ? target - cycle : target;
        }
        ApplyWeightsAndAdvance(0.0f, IsLooping(), true);
        mEaseLetter = letter;
        return true;
    }
    return true;
}
