#pragma once

// The typed mixer: an animated value without keys that blends the values of its contributions, each
// child evaluated at its own controller's time, by priority group and weight (animation/MixerBlend.h
// with the type's rules). Every AnimationMixer<T> has the size of AnimationMixerBase and comes from
// the same pool. Compiled once per value type in animation/AnimationMixerInstantiations.cpp.

#include "animation/AnimationMixerBase.h"
#include "animation/MixerBlend.h"
#include "animation/TransformMixerBlend.h"
#include "playback/PlaybackController.h"

// Whether mirrored controllers mirror the transforms they drive outside skeletons (the preference
// "Mirror Non-skeletal Animations"; off until it is set).
inline bool gMirrorNonSkeletalAnimations = false;

// The name of the track whose rate of change a relative mover's controller mixes.
Symbol AbsoluteNodeTrackName();

// The active list of a mixer as the blend walk reads it.
template <class T>
class MixerActiveEntries
{
public:
    explicit MixerActiveEntries(AnimationMixerBase& mixer) : mMixer(mixer) {}

    AnimationMixerValueInfo* First() { return mMixer.mActiveValues.mpHead; }
    static AnimationMixerValueInfo* Next(AnimationMixerValueInfo* e) { return e->mpNextInMixer; }
    static int32_t Priority(const AnimationMixerValueInfo* e) { return e->mpController->mPriority; }
    // The controller's contribution in force while it plays (0 otherwise) times the entry weight.
    static float Weight(const AnimationMixerValueInfo* e)
    {
        const PlaybackController* c = e->mpController.Get();
        const float contribution = c->IsPlaying() ? c->mActiveContribution : 0.0f;
        return contribution * (e->mpWeights != nullptr ? *e->mpWeights : 1.0f);
    }
    static float AdditiveMix(const AnimationMixerValueInfo* e) { return e->mpController->mAdditiveMix; }
    static bool TreePaused(const AnimationMixerValueInfo* e) { return e->mpController->GetRoot()->IsPaused(); }
    static void Evaluate(AnimationMixerValueInfo* e, ComputedValue<T>& result, const float* pWeight)
    {
        PlaybackController* c = e->mpController.Get();
        e->mpValue->ComputeValue(&result, c, c->mEffectiveTime, pWeight);
    }

    // Transform mixers only.
    static bool EvaluatesDelta(const AnimationMixerValueInfo* e)
    {
        return e->mpController->mFlags.Test(PlaybackController::eController_RelativeMover) &&
               e->mpValue->mName == AbsoluteNodeTrackName();
    }
    static void EvaluateDelta(AnimationMixerValueInfo* e, ComputedValue<T>& result, const float* pWeight)
    {
        PlaybackController* c = e->mpController.Get();
        e->mpValue->ComputeDerivativeValue(&result, c, c->mEffectiveTime, pWeight);
    }
    static bool Mirrors(const AnimationMixerValueInfo* e)
    {
        return gMirrorNonSkeletalAnimations && e->mpController->mFlags.Test(PlaybackController::eController_Mirrored);
    }

private:
    AnimationMixerBase& mMixer;
};

template <class T>
class AnimationMixer final : public AnimationMixerBase
{
public:
    using ValueType = T;

    AnimationMixer() = default;
    AnimationMixer(const AnimationMixer& other) = default;

    MetaClassDescription* GetValueClassDescription() const override { return ::GetMetaClassDescription<T>(); }
    void ComputeValue(void* pOutput, PlaybackController*, float, const float* pContribution) override
    {
        if (mFlags.Test(eMixer_Dirty))
            SortValues();
        MixerActiveEntries<T> entries(*this);
        const float incoming = pContribution != nullptr ? *pContribution : 1.0f;
        ComputedValue<T>& out = *static_cast<ComputedValue<T>*>(pOutput);
        if constexpr (std::is_same_v<T, Transform>)
            BlendTransformEntries(out, entries, mActiveValues.mCount, incoming, mFlags.mFlags, mMinAdditivePriority);
        else
            BlendMixerEntries(out, entries, mActiveValues.mCount, incoming, mFlags.mFlags, mMinAdditivePriority);
    }
    MetaClassDescription* GetMetaClassDescription() const override
    {
        return ::GetMetaClassDescription<AnimationMixer<T>>();
    }

    // The typed entry.
    void Compute(ComputedValue<T>& output, float contribution = 1.0f)
    {
        ComputeValue(&output, nullptr, 0.0f, &contribution);
    }
};

template <class T>
constexpr const char* MetaTemplateNameOf(MetaTypeTag<AnimationMixer<T>>)
{
    return "AnimationMixer";
}

template <class T>
struct MetaTypeDescriber<AnimationMixer<T>>
{
    static void Describe(MetaClassDescription* pDescription);
};
