// The type description of AnimationManager: made by the callers as the object data of an agent's
// node, so the description creates and deletes it; managers are never copied.

#include <cstddef>

#include "animation/AnimationManager.h"
#include "meta/MetaDescriptionTables.h"

namespace
{
void* NewAnimationManagerObject()
{
    return new AnimationManager();
}

void DeleteAnimationManagerObject(void* pObj)
{
    delete static_cast<AnimationManager*>(pObj);
}

void ConstructAnimationManagerObject(void* pStorage)
{
    ::new (pStorage) AnimationManager();
}

void CopyAnimationManagerObject(void*, const void*) {}

void DestroyAnimationManagerObject(void* pObj)
{
    static_cast<AnimationManager*>(pObj)->~AnimationManager();
}

constexpr MetaObjectFunctions kAnimationManagerFunctions{
    &NewAnimationManagerObject,  &DeleteAnimationManagerObject,  &ConstructAnimationManagerObject,
    &CopyAnimationManagerObject, &DestroyAnimationManagerObject, nullptr,
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeAnimationManager(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription(d, "AnimationManager", 0, static_cast<int32_t>(sizeof(AnimationManager)),
                     &kAnimationManagerFunctions);
    AddMemberRows(d, sMembers,
                  {
                      {"mbLogsEvents", offsetof(AnimationManager, mbLogsEvents), &GetMetaClassDescription<bool>},
                  });
}
#pragma GCC diagnostic pop
} // namespace

META_DESCRIPTION_GETTER(AnimationManager, &DescribeAnimationManager)
