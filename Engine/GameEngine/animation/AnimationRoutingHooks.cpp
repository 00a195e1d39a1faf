#include "animation/AnimationRoutingHooks.h"

AnimationRoutingHooks& GetAnimationRoutingHooks()
{
    static AnimationRoutingHooks sHooks;
    return sHooks;
}
