#include "app/shell/EngineCloudSyncSteps.h"

#include "network/cloud/NetworkCloudSyncFileManager.h"

void StartEngineCloudSync()
{
    if (!HasNetworkCloudSyncFileManager())
        NetworkCloudSyncFileManager::Create();
}

bool UpdateCloudSyncTransfers()
{
    if (NetworkCloudSyncFileManager* manager = GetNetworkCloudSyncFileManager())
        manager->Update();
    return true;
}

void ShutdownCloudSyncTransfers()
{
    NetworkCloudSyncFileManager::Destroy();
}
