#include "language/LipSync2Containers.h"

#include "core/text/String.h"
#include "language/LipSyncModule.h"
#include "resources/HandleTypeSupport.h"

#define CONTAINER_LIST "language/LipSync2ContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterLipSync2Containers
#include "streams/ContainerListDefinitions.inl"

void RegisterLipSync2Types()
{
    GetMetaClassDescription<Range>();
    GetMetaClassDescription<LipSync2>();
    GetMetaClassDescription<LipSync2::PhonemeAnimationData>();
    RegisterLipSync2Containers();
}
