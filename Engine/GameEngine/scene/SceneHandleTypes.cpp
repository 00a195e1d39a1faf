#include "scene/SceneHandleTypes.h"

#include "meta/MetaOperations.h"
#include "resources/HandleLockDescriber.h"
#include "resources/HandleTypeSupport.h"
#include "scene/Scene.h"
#include "scene/SceneContainers.h"

void RegisterSceneHandleTypes()
{
    static MetaOperationDescription sLockSerialize;
    GetMetaClassDescription<Handle<Scene>>();
    MetaClassDescription* lock = GetMetaClassDescription<HandleLock<Scene>>();
    if (lock != nullptr && lock->GetOperation(eMetaOpId_Serialize) == nullptr)
    {
        sLockSerialize = {eMetaOpId_Serialize, &HandleLockDescription::Serialize, nullptr};
        lock->AddOperation(&sLockSerialize);
    }
    RegisterSceneContainers();
}
