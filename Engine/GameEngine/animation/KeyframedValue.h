#pragma once

// A keyframed value: a named track of keys (time, value, tangent mode) sampled at any time. The
// keys are searched by binary search; a segment holds its earlier key (stepped), blends the two
// keys (knot to knot) or evaluates a Catmull-Rom segment whose outer control points come from the
// neighbouring keys, the segment's other key or a reflection, as the tangent modes decide. What
// differs by value type is in AnimatedKeyRules<T>.
//
// The common instantiations are compiled once (animation/KeyframedValueInstantiations.cpp);
// KeyframedValueInstantiations.h declares them extern.

#include <algorithm>
#include <new>

#include "animation/AnimatedKeyRules.h"
#include "animation/AnimatedValueInterface.h"
#include "animation/KeyframedValueInterface.h"
#include "containers/DCArray.h"

// Gaps up to this many seconds count as no gap: their reciprocal is 0, so no division by zero.
inline constexpr float kKeyframedMinimumGap = 0.0001f;

// The reciprocal gap from one key's time to the next's.
inline float KeyframedRecipGap(float time, float nextTime)
{
    const float gap = nextTime - time;
    return gap > kKeyframedMinimumGap ? 1.0f / gap : 0.0f;
}

template <class T>
struct KeyframedValueSample : KeyframedSampleHeader
{
    T mValue{};
};

template <class T>
class KeyframedValue : public KeyframedValueInterface, public AnimatedValueInterface<T>
{
public:
    using Sample = KeyframedValueSample<T>;
    using Rules = AnimatedKeyRules<T>;
    using Output = AnimatedValueOutput<T>;

    KeyframedValue() = default;
    KeyframedValue(const KeyframedValue&) = default;
    KeyframedValue& operator=(const KeyframedValue&) = default;
    ~KeyframedValue() override = default;

    // --- AnimationValueInterfaceBase ------------------------------------------------------------
    KeyframedValue* Clone() const override { return new (std::nothrow) KeyframedValue(*this); }
    float GetFirstKeyTime() const override { return mSamples.GetSize() > 0 ? mSamples[0].mTime : 1000000.0f; }
    float GetLastKeyTime() const override
    {
        const int32_t n = mSamples.GetSize();
        return n > 0 ? mSamples[n - 1].mTime : 0.0f;
    }
    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<T>(); }
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override;
    void ComputeDerivativeValue(void* pOutput, PlaybackController* pController, float time,
                                const float* pContribution) override;
    bool IsConstant() const override { return mSamples.GetSize() < 2; }
    bool IsEmpty() const override { return mSamples.GetSize() == 0; }
    int32_t GetSampleValues(float* pTimes, int32_t* pModes, void* pValues) const override;
    MetaClassDescription* GetMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<KeyframedValue<T>>();
    }
    void* GetObjectPointer() override { return this; }

    // --- KeyframedValueInterface -----------------------------------------------------------------
    void GetName(Symbol& name) const override { name = this->mName; }
    int32_t GetNumKeys() const override { return mSamples.GetSize(); }
    void* GetSample(int32_t index) override { return IsKeyIndex(index) ? &mSamples[index] : nullptr; }
    MetaClassDescription* GetSampleClassDescription() const override { return ::GetMetaClassDescription<Sample>(); }
    void* GetSampleValuePtr(int32_t index) override { return IsKeyIndex(index) ? &mSamples[index].mValue : nullptr; }
    bool HasFlags(uint32_t mask) const override { return this->mFlags.Test(mask); }
    void SetFlags(uint32_t mask) override { this->mFlags.Set(mask); }
    void ClearFlags(uint32_t mask) override { this->mFlags.Clear(mask); }
    int32_t GetValueKind() const override { return AnimationValueInterfaceBase::GetValueKind(); }

    // Recomputes every key's reciprocal gap and resolves unknown tangent modes. Run after the keys
    // change and before the next sampling.
    void FixupSamples() override;
    // Appends a key (mode eTangentUnknown stands for eTangentKnot), sorts the keys by time and fixes
    // them up; false when the array cannot grow.
    bool AddSample(float time, const T& value, TangentMode mode);

    T mMinVal{};
    T mMaxVal{};
    DCArray<Sample> mSamples;

private:
    bool IsKeyIndex(int32_t index) const { return index >= 0 && index < mSamples.GetSize(); }
    // The index of the segment's left key; needs two keys or more and k0 <= x < k(n-1) or x at
    // the last key.
    // Kept inline: sampling runs for every value of every playing animation each frame.
    [[gnu::always_inline]] int32_t FindSegment(float x) const
    {
        return static_cast<int32_t>(FindSegmentKey(x) - mSamples.mpStorage);
    }
    // The segment's left key itself (no index arithmetic for the common case).
    [[gnu::always_inline]] const Sample* FindSegmentKey(float x) const;
    [[gnu::always_inline]] T LeftOuterPoint(int32_t lo) const;
    [[gnu::always_inline]] T RightOuterPoint(int32_t hi) const;
    // The value on the segment that starts at key a (stepped, knot-to-knot or spline).
    [[gnu::always_inline]] T SegmentValue(const Sample* a, float x) const;
    void Store(Output& output, const T& value, float contribution);
    // The out-of-line part of ComputeValue: every case but a plain track sampled inside its keys.
    // ComputeValue calls it last, so its common case keeps no stack frame.
    [[gnu::noinline]] void ComputeValueGeneral(Output& output, float x, float contribution);
    void RefreshWhenAsked()
    {
        if (this->mFlags.Test(eAnimValue_NeedsRefresh))
            this->Refresh();
    }
};

template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<KeyframedValue<T>>)
{
    return "KeyframedValue";
}

// Described in animation/AnimatedValueDescriber.h (compiled with the instantiations).
template <class T>
struct MetaTypeDescriber<KeyframedValue<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};
template <class T>
struct MetaTypeDescriber<KeyframedValueSample<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};

// A key is spelled "KeyframedValue<T>::Sample", inside other names too (its array's).
template <class T>
struct MetaDetail::TypeNameAppender<KeyframedValueSample<T>>
{
    static void Append(NameBuilder& name)
    {
        AppendTypeName<KeyframedValue<T>>(name);
        name.Append("::Sample");
    }
};

template <class T>
void KeyframedValue<T>::FixupSamples()
{
    const int32_t n = mSamples.GetSize();
    if (n == 0)
        return;
    for (int32_t i = 0; i + 1 < n; ++i)
        mSamples[i].mRecipTimeToNextSample = KeyframedRecipGap(mSamples[i].mTime, mSamples[i + 1].mTime);
    mSamples[n - 1].mRecipTimeToNextSample = 1.0f;
    for (int32_t i = 0; i < n; ++i)
        mSamples[i].mTangentMode = Rules::ResolveMode(mSamples[i].mTangentMode, mSamples[i].mbInterpolateToNextKey);
}

template <class T>
bool KeyframedValue<T>::AddSample(float time, const T& value, TangentMode mode)
{
    Sample* key = mSamples.AddDefault();
    if (key == nullptr)
        return false;
    key->mTime = time;
    key->mValue = value;
    key->mTangentMode = mode == eTangentUnknown ? eTangentKnot : mode;
    std::sort(mSamples.mpStorage, mSamples.mpStorage + mSamples.GetSize(),
              [](const Sample& a, const Sample& b) { return a.mTime < b.mTime; });
    FixupSamples();
    return true;
}

template <class T>
inline const typename KeyframedValue<T>::Sample* KeyframedValue<T>::FindSegmentKey(float x) const
{
    // The last key at or before x among keys 0 .. n-2 (key 0 is at or before x, key n-1 after it or
    // at it). Keys are mostly spaced evenly (one per frame), so the search starts at the key where x
    // falls between the end keys, steps over the few keys that guess may miss, and halves the rest
    // only when it misses by more.
    const Sample* keys = mSamples.mpStorage;
    const int32_t lastSegment = mSamples.GetSize() - 2;
    const float start = keys[0].mTime;
    const float position = (x - start) / (keys[lastSegment + 1].mTime - start) * static_cast<float>(lastSegment + 1);
    // NaN (from overflowing times) fails the test and starts at the last segment.
    const Sample* key =
        keys + (position < static_cast<float>(lastSegment) ? static_cast<int32_t>(position) : lastSegment);
    const Sample* lo = keys;
    const Sample* hi = keys + lastSegment;
    constexpr int kSteps = 4;
    if (key->mTime <= x)
    {
        for (int step = 0; step < kSteps; ++step)
        {
            if (key == hi || key[1].mTime > x)
                return key;
            ++key;
        }
        lo = key;
    }
    else
    {
        for (int step = 0; step < kSteps; ++step)
        {
            --key;
            if (key == lo || key->mTime <= x)
                return key;
        }
        hi = key;
    }
    // The answer lies in [lo, hi] and lo is at or before x.
    const Sample* after = std::upper_bound(lo + 1, hi + 1, x, [](float t, const Sample& k) { return t < k.mTime; });
    return after - 1;
}

template <class T>
inline T KeyframedValue<T>::LeftOuterPoint(int32_t lo) const
{
    const Sample& a = mSamples[lo];
    const Sample& b = mSamples[lo + 1];
    switch (a.mTangentMode)
    {
    case eTangentFlat: return b.mValue;
    case eTangentSmooth: return lo >= 1 ? mSamples[lo - 1].mValue : a.mValue;
    default: return Rules::Reflect(b.mValue, a.mValue);
    }
}

template <class T>
inline T KeyframedValue<T>::RightOuterPoint(int32_t hi) const
{
    const Sample& a = mSamples[hi - 1];
    const Sample& b = mSamples[hi];
    switch (b.mTangentMode)
    {
    case eTangentFlat: return a.mValue;
    case eTangentSmooth: return hi + 1 < mSamples.GetSize() ? mSamples[hi + 1].mValue : b.mValue;
    default: return Rules::Reflect(a.mValue, b.mValue);
    }
}

template <class T>
void KeyframedValue<T>::Store(Output& output, const T& value, float contribution)
{
    RefreshWhenAsked();
    if (this->mFlags.Test(eAnimValue_Additive))
    {
        output.mAdditiveValue = Rules::Additive(value, contribution);
        SetComputedContribution(output, 0.0f);
    }
    else
    {
        Rules::StoreValue(output.mValue, value);
        SetComputedContribution(output, contribution);
    }
}

template <class T>
void KeyframedValue<T>::ComputeValue(void* pOutput, PlaybackController*, float x, const float* pContribution)
{
    Output& output = *static_cast<Output*>(pOutput);
    const int32_t n = mSamples.GetSize();
    // The common case inline: a track that asks no refresh and is not additive, sampled strictly
    // inside its keys (NaN fails the comparison).
    if (n < 2 || this->mFlags.Test(eAnimValue_NeedsRefresh | eAnimValue_Additive) || !(x >= mSamples[0].mTime) ||
        x >= mSamples[n - 1].mTime)
    {
        ComputeValueGeneral(output, x, *pContribution);
        return;
    }
    output.mValue = SegmentValue(FindSegmentKey(x), x);
    SetComputedContribution(output, *pContribution);
}

template <class T>
inline T KeyframedValue<T>::SegmentValue(const Sample* a, float x) const
{
    const Sample* b = a + 1;
    const float u = (x - a->mTime) * a->mRecipTimeToNextSample;
    if (a->mTangentMode == eTangentKnot && (b->mTangentMode == eTangentKnot || b->mTangentMode == eTangentStepped))
        return Rules::Interpolate(a->mValue, b->mValue, u);
    if (a->mTangentMode == eTangentStepped)
        return a->mValue;
    const int32_t lo = static_cast<int32_t>(a - mSamples.mpStorage);
    return Rules::Spline(LeftOuterPoint(lo), a->mValue, b->mValue, RightOuterPoint(lo + 1), u);
}

template <class T>
void KeyframedValue<T>::ComputeValueGeneral(Output& output, float x, float contribution)
{
    const int32_t n = mSamples.GetSize();
    if (n == 0)
    {
        Store(output, Rules::Zero(), 0.0f);
        return;
    }
    // NaN fails the comparison and takes the first key.
    if (n == 1 || !(x >= mSamples[0].mTime))
    {
        Store(output, mSamples[0].mValue, contribution);
        return;
    }
    if (x >= mSamples[n - 1].mTime)
    {
        Store(output, mSamples[n - 1].mValue, contribution);
        return;
    }
    Store(output, SegmentValue(FindSegmentKey(x), x), contribution);
}

template <class T>
void KeyframedValue<T>::ComputeDerivativeValue(void* pOutput, PlaybackController*, float x, const float* pContribution)
{
    Output& output = *static_cast<Output*>(pOutput);
    const int32_t n = mSamples.GetSize();
    if (n < 2 || !(x >= mSamples[0].mTime) || x > mSamples[n - 1].mTime)
    {
        Store(output, Rules::Zero(), 0.0f);
        return;
    }
    const float contribution = *pContribution;
    const int32_t lo = FindSegment(x);
    const Sample& a = mSamples[lo];
    const Sample& b = mSamples[lo + 1];
    const float u = (x - a.mTime) * a.mRecipTimeToNextSample;
    if (a.mTangentMode == eTangentKnot && b.mTangentMode == eTangentKnot)
        Store(output, Rules::KnotRateAt(a.mValue, b.mValue, a.mRecipTimeToNextSample, u), contribution);
    else if (a.mTangentMode == eTangentStepped)
        Store(output, Rules::Zero(), 0.0f);
    else
        Store(output, Rules::SplineDerivative(LeftOuterPoint(lo), a.mValue, b.mValue, RightOuterPoint(lo + 1), u),
              contribution);
}

template <class T>
int32_t KeyframedValue<T>::GetSampleValues(float* pTimes, int32_t* pModes, void* pValues) const
{
    const int32_t n = mSamples.GetSize();
    for (int32_t i = 0; i < n; ++i)
    {
        if (pTimes != nullptr)
            pTimes[i] = mSamples[i].mTime;
        if (pModes != nullptr)
            pModes[i] = mSamples[i].mTangentMode;
        if (pValues != nullptr)
            ::new (static_cast<T*>(pValues) + i) T(mSamples[i].mValue);
    }
    return n;
}
