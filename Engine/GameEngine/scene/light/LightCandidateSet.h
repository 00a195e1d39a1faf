#pragma once

// The ordered candidates of one lighting update: {light, weight, key flag} entries, key lights
// first, then the larger weight first, equal entries in the order they were inserted. The entries
// live in storage the caller hands over (scratch memory of the update), so filling and draining
// the set allocates nothing; an insert beyond the capacity is dropped.

#include <cstdint>

class LightInstance;

struct LightCandidate
{
    LightInstance* mpLight = nullptr;
    float mWeight = 0.0f;
    bool mbKey = false;
};

class LightCandidateSet
{
public:
    LightCandidateSet() = default;
    LightCandidateSet(LightCandidate* pStorage, int32_t capacity) : mpEntries(pStorage), mCapacity(capacity) {}

    // Whether a ranks before b.
    static bool RanksBefore(const LightCandidate& a, const LightCandidate& b)
    {
        if (a.mbKey != b.mbKey)
            return a.mbKey;
        return a.mWeight > b.mWeight;
    }
    // Same key flag and same weight.
    static bool RanksEqual(const LightCandidate& a, const LightCandidate& b)
    {
        return a.mbKey == b.mbKey && a.mWeight == b.mWeight;
    }

    // Goes after every entry that does not rank below it.
    void Insert(const LightCandidate& entry)
    {
        if (mEnd >= mCapacity)
            return;
        int32_t at = mEnd;
        while (at > mBegin && RanksBefore(entry, mpEntries[at - 1]))
        {
            mpEntries[at] = mpEntries[at - 1];
            --at;
        }
        mpEntries[at] = entry;
        ++mEnd;
    }

    int32_t GetCount() const { return mEnd - mBegin; }
    bool IsEmpty() const { return mEnd == mBegin; }
    const LightCandidate& operator[](int32_t index) const { return mpEntries[mBegin + index]; }
    const LightCandidate& Front() const { return mpEntries[mBegin]; }
    const LightCandidate& Back() const { return mpEntries[mEnd - 1]; }
    void PopFront() { ++mBegin; }
    void PopBack() { --mEnd; }
    // Keeps the first `count` entries.
    void Truncate(int32_t count)
    {
        if (count < GetCount())
            mEnd = mBegin + (count < 0 ? 0 : count);
    }
    void Clear() { mBegin = mEnd = 0; }

private:
    LightCandidate* mpEntries = nullptr;
    int32_t mCapacity = 0;
    int32_t mBegin = 0;
    int32_t mEnd = 0;
};
