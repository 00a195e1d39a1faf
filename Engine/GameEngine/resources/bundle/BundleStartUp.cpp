#include "resources/bundle/BundleStartUp.h"

#include "resources/bundle/ResourceBundle.h"
#include "resources/bundle/SaveLoadManager.h"

void RegisterBundleTypes()
{
    GetMetaClassDescription<ResourceBundle>();
}

void StopBundles()
{
    SaveLoadManager::Get().Reset();
}
