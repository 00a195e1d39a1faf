// The walk animator's two clip controllers: the idle ("Walk Animation - Idle") while the agent
// stands, the forward walk ("Walk Animation - Forward") while it moves. Each is a looping controller
// of the walk controllers' priorities (idle the first, forward the second) that fades in when its
// state begins and fades out, then ends, when it is over; the idle waits until the blend graphs are
// at rest, so a stop graph plays out before the agent stands idle.

#include "animation/AnimOrChore.h"
#include "chore/PaletteClassStatus.h"
#include "movement/BlendGraphManagerInst.h"
#include "movement/WalkAnimator.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"

namespace
{
// A fade of the controllers runs in a straight line.
constexpr int32_t kWalkControllerLinearFade = 0;

float WalkFadeTime(PropertySet* props, const Symbol& key, float fallback)
{
    const float* seconds = props != nullptr ? props->GetKeyValue<float>(key) : nullptr;
    return seconds != nullptr && *seconds >= 0.0f ? *seconds : fallback;
}

// Lets go of a controller that ended (its fade-out over, or stopped by someone else).
void ForgetEndedWalkController(Ptr<PlaybackController>& controller)
{
    if (controller && controller->IsCompleted())
        controller = nullptr;
}

// Fades the controller out (it ends at the end of the fade) unless it already fades out; one
// without a say yet ends at once.
void FadeOutWalkController(Ptr<PlaybackController>& controller, float seconds)
{
    ForgetEndedWalkController(controller);
    if (controller && !controller->mFlags.Test(PlaybackController::eController_FadingOut))
        controller->FadeOut(seconds, kWalkControllerLinearFade);
    ForgetEndedWalkController(controller);
}
} // namespace

void WalkAnimator::UpdateWalkControllers(bool moving)
{
    ForgetEndedWalkController(mpIdleController);
    ForgetEndedWalkController(mpForwardController);
    Agent* agent = mpAgent.Get();
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (props == nullptr)
        return;
    const float fadeIn = GetFadeInTime();
    const float fadeOut = GetFadeOutTime();
    const bool idling = !moving && GetBlendGraphState() == BlendGraphManagerInst::eState_Inactive;
    const struct
    {
        Ptr<PlaybackController>& controller;
        int32_t clipIndex;
        int32_t priorityIndex;
        bool wanted;
    } rows[] = {
        {mpIdleController, kClipIdle, 0, idling},
        {mpForwardController, kClipForward, 1, moving},
    };
    for (const auto& row : rows)
    {
        if (!row.wanted)
        {
            FadeOutWalkController(row.controller, fadeOut);
            continue;
        }
        // A controller fading out is replaced by a new one fading in, as a cross-fade would.
        if (row.controller && !row.controller->mFlags.Test(PlaybackController::eController_FadingOut))
            continue;
        const AnimOrChore& clip = mClips[row.clipIndex];
        if (!clip.HasObject())
            continue;
        Ptr<PlaybackController> started = ActingPaletteClass::PaletteClassStatus::PlayResource(
            clip, GetWalkControllerPriority(row.priorityIndex), agent, Handle<StyleGuide>(), fadeIn, false);
        if (started)
            row.controller = started;
    }
}

void WalkAnimator::FadeOutWalkControllers()
{
    const float fadeOut = GetFadeOutTime();
    FadeOutWalkController(mpIdleController, fadeOut);
    FadeOutWalkController(mpForwardController, fadeOut);
}

float WalkAnimator::GetFadeInTime() const
{
    return WalkFadeTime(mpAgent ? mpAgent->GetAgentProps() : nullptr, PropertyKeys::WalkAnimationFadeInTime,
                        kDefaultFadeInTime);
}

float WalkAnimator::GetFadeOutTime() const
{
    return WalkFadeTime(mpAgent ? mpAgent->GetAgentProps() : nullptr, PropertyKeys::WalkAnimationFadeOutTime,
                        kDefaultFadeOutTime);
}

void WalkAnimator::StopWalkControllers()
{
    for (Ptr<PlaybackController>* controller : {&mpIdleController, &mpForwardController})
    {
        if (*controller)
            (*controller)->Kill();
        *controller = nullptr;
    }
}
