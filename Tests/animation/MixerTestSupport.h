#pragma once

// Controllers and child values for mixer tests: playing controllers made with a priority and a
// contribution, and a single value that counts its evaluations and reports its deletion.

#include <vector>

#include "animation/AnimationMixerInstantiations.h"
#include "animation/KeyframedValueInstantiations.h"
#include "core/object/Ptr.h"
#include "playback/PlaybackController.h"

// A playing controller (held by the returned pointer; the next flush deletes it once let go).
inline Ptr<PlaybackController> MakePlayingController(int32_t priority, float contribution = 1.0f)
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    controller->SetPriority(priority);
    controller->SetContribution(contribution);
    controller->Play();
    return controller;
}

template <class T>
class CountingValue final : public SingleValue<T>
{
public:
    CountingValue(const T& value, int32_t* pCalls, bool* pDeleted = nullptr)
        : SingleValue<T>(value), mpCalls(pCalls), mpDeleted(pDeleted)
    {
    }
    ~CountingValue() override
    {
        if (mpDeleted != nullptr)
            *mpDeleted = true;
    }
    void ComputeValue(void* pOutput, PlaybackController* pController, float time, const float* pContribution) override
    {
        ++*mpCalls;
        SingleValue<T>::ComputeValue(pOutput, pController, time, pContribution);
    }

private:
    int32_t* mpCalls;
    bool* mpDeleted;
};

// A single value that its contribution owns.
template <class T>
SingleValue<T>* OwnedValue(const T& value)
{
    auto* owned = new SingleValue<T>(value);
    owned->mFlags.Set(eAnimValue_OwnedByHolder);
    return owned;
}

// Hands a value to the mixer as a contribution of the controller with the unit weight.
inline AnimationMixerValueInfo* AddMixerChild(AnimationMixerBase& mixer, PlaybackController* controller,
                                              AnimationValueInterfaceBase* value, const float* pWeight = nullptr)
{
    static const float kUnit = 1.0f;
    return mixer.AddValueInfo(controller, value, Handle<TransitionMap>(), pWeight != nullptr ? pWeight : &kUnit);
}

// The controllers of the active list, in order.
inline std::vector<PlaybackController*> ActiveControllers(const AnimationMixerBase& mixer)
{
    std::vector<PlaybackController*> order;
    for (const AnimationMixerValueInfo* e = mixer.mActiveValues.mpHead; e != nullptr; e = e->mpNextInMixer)
        order.push_back(e->mpController.Get());
    return order;
}
