// The transition curve of a style idle transitions instance, read against the chore's curve of the
// slot's idle key: the marks are rewritten so that each names the idle it leads to, and a start mark
// picks the idle that comes next.

#include "animation/KeyframedValue.h"
#include "animation/KeyframedValueInstantiations.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreAgentInst.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "chore/StyleIdleTransitionsRes.h"
#include "chore/StyleIdleTransitionsResInst.h"
#include "core/diag/Diagnostics.h"
#include "playback/PlaybackController.h"

namespace
{
using StringTrack = KeyframedValue<String>;

// The index of the first idle key from the second on whose time is after `time`: the key count
// when there is none.
int32_t FirstIdleKeyAfter(const StringTrack& idle, float time)
{
    const int32_t count = idle.mSamples.GetSize();
    for (int32_t k = 1; k < count; ++k)
        if (idle.mSamples[k].mTime > time)
            return k;
    return count;
}

} // namespace

KeyframedValue<String>* FindStringControlTrack(Animation& control, const char* name, const char* what)
{
    AnimationValueInterfaceBase* value = control.FindValue(Symbol(name), nullptr, 0, 0);
    if (value == nullptr)
        return nullptr;
    auto* track = dynamic_cast<StringTrack*>(value);
    if (track == nullptr)
        EngineLog(LogLevel::Ordinary, "Style", "The %s value %s of a style idle transition is not a keyframed string\n",
                  what, name);
    return track;
}

void RewriteTransitionMarks(const KeyframedValue<String>& idle, KeyframedValue<String>& transition)
{
    const String endMark(StyleIdleTransitionsResInst::kEndMark);
    const String startMark(StyleIdleTransitionsResInst::kStartMark);
    if (idle.mSamples.GetSize() == 0 || transition.mSamples.GetSize() == 0)
        return;
    // The first key ends as a plain end mark at 0, also when it already is an end mark before 0.
    auto& first = transition.mSamples[0];
    if (first.mTime > 0.0f)
        transition.AddSample(0.0f, endMark, static_cast<TangentMode>(first.mTangentMode));
    else if (first.mValue != endMark || first.mTime != 0.0f)
    {
        first.mTime = 0.0f;
        first.mValue = endMark;
    }
    const int32_t count = transition.mSamples.GetSize();
    for (int32_t i = 1; i < count; ++i)
    {
        auto& key = transition.mSamples[i];
        const int32_t k = FirstIdleKeyAfter(idle, key.mTime);
        const String& inForce = idle.mSamples[k - 1].mValue;
        String value;
        if (key.mValue.Contains(startMark))
        {
            if (i == count - 1)
                continue;
            const bool nextIdleFirst =
                k < idle.mSamples.GetSize() && idle.mSamples[k].mTime < transition.mSamples[i + 1].mTime;
            value = nextIdleFirst ? idle.mSamples[k].mValue : inForce;
            value.append(startMark);
        }
        else if (key.mValue.Contains(endMark))
        {
            value = inForce;
            value.append(endMark);
        }
        else
            continue;
        if (value != key.mValue)
            key.mValue = value;
    }
}

void StyleIdleTransitionsResInst::FindStyleIdleTrack()
{
    if (mpIdleTransRes == nullptr)
        return;
    const String& guide = mpIdleTransRes->mGuideName;
    const char* idleKey = nullptr;
    if (guide == "Style Guide")
        idleKey = "Style Idle";
    else if (guide == "Style Guide2")
        idleKey = "Style Idle2";
    if (idleKey == nullptr || mpAgentInst == nullptr)
        return;
    ChoreAgent* choreAgent = mpAgentInst->GetChoreAgent();
    ChoreResource* resource = choreAgent != nullptr ? choreAgent->GetAgentResource() : nullptr;
    if (resource == nullptr)
        return;
    if (StringTrack* track = FindStringControlTrack(resource->GetControlAnimation(), idleKey, "idle"))
        mpStyleIdleTrack = track;
}

void StyleIdleTransitionsResInst::SetTransitionTrack(KeyframedValue<String>* pTrack)
{
    if (mpStyleIdleTrack == nullptr || pTrack == nullptr)
        return;
    mpTransitionTrack = pTrack;
    RewriteTransitionMarks(*mpStyleIdleTrack, *pTrack);
}

String StyleIdleTransitionsResInst::NextTransitionIdleName() const
{
    const ChoreInst* inst = mpAgentInst != nullptr ? mpAgentInst->GetChoreInst() : nullptr;
    const PlaybackController* chore = inst != nullptr ? inst->GetController() : nullptr;
    if (mpStyleIdleTrack == nullptr || chore == nullptr)
        return String();
    const float time = chore->mEffectiveTime;
    const auto& idleKeys = mpStyleIdleTrack->mSamples;
    for (int32_t k = 0; k < idleKeys.GetSize(); ++k)
    {
        if (idleKeys[k].mTime <= time)
            continue;
        if (mpTransitionTrack == nullptr)
            return String();
        const float after = idleKeys[k].mTime + 1e-6f;
        for (int32_t i = 1; i < mpTransitionTrack->mSamples.GetSize(); ++i)
            if (mpTransitionTrack->mSamples[i].mTime > after)
                return idleKeys[k].mValue;
        return String();
    }
    return String();
}
