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
    HandleLockDescription::AddStoredSerializer(GetMetaClassDescription<HandleLock<Scene>>(), sLockSerialize);
    RegisterSceneContainers();
}
