#include "chore/SoundChoreTrackValues.h"

#include "animation/AnimatedValueInterface.h"
#include "animation/Animation.h"
#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "meta/MetaClassDescription.h"
#include "playback/PlaybackController.h"

namespace
{
std::shared_ptr<const SoundTrackValue> FloatTrackValue(const Animation& animation, Symbol name)
{
    AnimationValueInterfaceBase* value = animation.FindValue(name, GetMetaClassDescription<float>(), 0, 0);
    if (value == nullptr)
        return nullptr;
    return std::make_shared<AnimatedSoundTrackValue>(*value);
}
} // namespace

bool AnimatedSoundTrackValue::IsEmpty() const
{
    return mValue.IsEmpty();
}

int32_t AnimatedSoundTrackValue::GetKeyCount() const
{
    return mValue.GetSampleValues(nullptr, nullptr, nullptr);
}

SoundTrackSample AnimatedSoundTrackValue::Sample(float time) const
{
    AnimatedValueOutput<float> output;
    output.mValue = 0.0f;
    output.mAdditiveValue = 0.0f;
    output.mContribution = 0.0f;
    const float full = 1.0f;
    mValue.ComputeValue(&output, nullptr, time, &full);
    return {output.mValue, output.mAdditiveValue, output.mContribution};
}

std::shared_ptr<const SoundTrackValue> FindChoreResourceTrackValue(ChoreResource* resource, Symbol name)
{
    return resource != nullptr ? FloatTrackValue(resource->GetControlAnimation(), name) : nullptr;
}

void ListChoreResourceTrackValues(ChoreResource* resource,
                                  std::vector<std::pair<Symbol, std::shared_ptr<const SoundTrackValue>>>& values)
{
    values.clear();
    if (resource == nullptr)
        return;
    const Animation& animation = resource->GetControlAnimation();
    MetaClassDescription* floatType = GetMetaClassDescription<float>();
    for (int32_t index = 0; index < animation.mValues.GetSize(); ++index)
    {
        AnimationValueInterfaceBase* value = animation.mValues[index].Get();
        if (value != nullptr && value->GetValueClassDescription() == floatType)
            values.emplace_back(value->mName, std::make_shared<AnimatedSoundTrackValue>(*value));
    }
}

std::shared_ptr<const SoundTrackValue> FindChoreAgentTrackValue(const PlaybackController& controller, Symbol name)
{
    const ChoreInst* inst = GetChoreInst(controller);
    const Chore* chore = inst != nullptr ? inst->GetChore() : nullptr;
    if (chore == nullptr)
        return nullptr;
    const int32_t index = chore->FindFlaggedAgent();
    const ChoreAgent* agent = index >= 0 ? chore->GetAgent(index) : nullptr;
    const ChoreResource* resource = agent != nullptr ? agent->GetAgentResource() : nullptr;
    return resource != nullptr ? FloatTrackValue(resource->GetControlAnimation(), name) : nullptr;
}
