#include "animation/AnimationLayerTypes.h"

#include "animation/AnimatedValueRegistration.h"
#include "animation/Animation.h"
#include "animation/AnimationContainers.h"
#include "animation/AnimationLuaConversion.h"
#include "animation/HandleMixer.h"
#include "animation/MixerValueTypes.h"
#include "chore/Chore.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaTypeRegistration.h"

void RegisterAnimationLayerTypes()
{
    RegisterAnimationContainers();
    GetMetaClassDescription<Animation>();
    GetMetaClassDescription<Chore>();
    ContributeAnimationMetaTypes();
    ContributeMixerMetaTypes();
    ContributeHandleMixerMetaTypes();
    InstallMixerHooks();
    InstallAnimationLuaConversions();
    RegisterMetaTypes();
}

void RemoveAnimationLayerHooks()
{
    RemoveAnimationLuaConversions();
    RemoveMixerHooks();
}
