#include "sound/SoundParameterTrack.h"

#include "playback/PlaybackController.h"

void ParameterTrack::AddContribution(std::shared_ptr<const SoundTrackValue> value, PlaybackController* controller)
{
    if (!value)
        return;
    mContributions.push_back({std::move(value), Ptr<PlaybackController>(controller)});
}

float ParameterTrack::Evaluate(const PlaybackController* controller, float defaultValue) const
{
    float result = defaultValue;
    if (controller != nullptr && mpMainValue && !mpMainValue->IsEmpty())
        result = ComputeSampleValue(mpMainValue->Sample(controller->mEffectiveTime));
    for (const Contribution& contribution : mContributions)
    {
        if (contribution.mpValue->IsEmpty())
            continue;
        const float time = contribution.mpController ? contribution.mpController->mEffectiveTime : 0.0f;
        result *= ComputeSampleValue(contribution.mpValue->Sample(time));
    }
    return result;
}

void ParameterTrack::Clear()
{
    mpMainValue.reset();
    mContributions.clear();
}
