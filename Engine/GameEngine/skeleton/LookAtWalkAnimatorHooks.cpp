#include "skeleton/LookAtWalkAnimatorHooks.h"

LookAtWalkAnimatorHooks& GetLookAtWalkAnimatorHooks()
{
    static LookAtWalkAnimatorHooks sHooks;
    return sHooks;
}
