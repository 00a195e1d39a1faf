#include "animation/AnimationLayerTypes.h"

#include "animation/Animation.h"
#include "chore/Chore.h"
#include "meta/MetaClassDescription.h"

void RegisterAnimationLayerTypes()
{
    GetMetaClassDescription<Animation>();
    GetMetaClassDescription<Chore>();
}
