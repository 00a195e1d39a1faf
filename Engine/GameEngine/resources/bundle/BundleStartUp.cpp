#include "resources/bundle/BundleStartUp.h"

#include "resources/bundle/BundleContainers.h"
#include "resources/bundle/ResourceBundle.h"
#include "resources/bundle/SaveBundleState.h"

void RegisterBundleTypes()
{
    GetMetaClassDescription<ResourceBundle::ResourceInfo>();
    RegisterBundleContainers();
    GetMetaClassDescription<ResourceBundle>();
}

void StopBundles()
{
    SaveBundleState::Get().Reset();
}
