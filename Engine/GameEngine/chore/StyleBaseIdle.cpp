// The base idle of a Style: "Style Base Idle" playing under every style idle (priority -999) while
// "Style Idles On" holds, faded in and out over "Style Base Idle Transition Time".

#include "animation/AnimOrChore.h"
#include "animation/AnimationManager.h"
#include "animation/TransitionMap.h"
#include "chore/ChoreInst.h"
#include "chore/IdleAgentRemap.h"
#include "chore/Style.h"
#include "chore/StyleIdlePrefs.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

void Style::StartBaseIdle()
{
    if (mpBaseIdleController || mpAgent == nullptr)
        return;
    PropertySet* props = AgentProps();
    const AnimOrChore* baseIdle =
        props != nullptr ? props->GetKeyValue<AnimOrChore>(PropertyKeys::StyleBaseIdle) : nullptr;
    if (baseIdle == nullptr)
        return;
    const Handle<Animation> hAnimation = baseIdle->mhAnim;
    const Handle<Chore> hChore = baseIdle->mhChore;
    const float fadeTime = StyleIdlePrefFloat(PropertyKeys::StyleBaseIdleTransitionTime, kBaseIdleFadeInTime);
    constexpr int32_t kApplyFlags = -3; // everything but the mover
    if (Animation* animation = hAnimation.GetObject())
    {
        AnimationManager* manager = AnimationManager::GetOrCreate(mpAgent);
        mpBaseIdleController = PlaybackController::New();
        if (!mpBaseIdleController)
            return;
        mpBaseIdleController->SetLength(animation->mLength);
        mpBaseIdleController->SetPriority(kBaseIdlePriority);
        if (manager != nullptr)
            manager->ApplyAnimation(mpBaseIdleController, animation, kApplyFlags, Handle<TransitionMap>());
        mpBaseIdleController->SetName(animation->mName);
    }
    else if (Chore* chore = hChore.GetObject())
    {
        const Map<String, String> remap = DefaultIdleAgentRemap(mpAgent);
        mpBaseIdleController = PlaybackController::New();
        if (!mpBaseIdleController)
            return;
        Ptr<ChoreInst> inst;
        chore->CreateInstance(inst, mpAgent->GetScene(), kBaseIdlePriority, &remap, mpBaseIdleController, false, false,
                              HandleBase(), kApplyFlags);
    }
    else
        return;
    mpBaseIdleController->Play();
    mpBaseIdleController->FadeIn(fadeTime, StyleIdleManager::kLinearFade);
    mpBaseIdleController->mFlags.Set(PlaybackController::eController_Looping);
}

void Style::StopBaseIdle()
{
    if (!mpBaseIdleController)
        return;
    const float fadeTime = StyleIdlePrefFloat(PropertyKeys::StyleBaseIdleTransitionTime, kBaseIdleFadeOutTime);
    mpBaseIdleController->FadeOut(fadeTime, StyleIdleManager::kLinearFade);
    mpBaseIdleController = nullptr;
}
