#include "app/shell/EngineCloudSyncSteps.h"

#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"

void StartEngineCloudSync()
{
    // The manager binds its folders, makes the transfer queue and restores the locations.
    NetworkCloudSync::Create();
}

bool UpdateCloudSync()
{
    if (NetworkCloudSync* manager = GetNetworkCloudSync())
        manager->Update();
    return true;
}

bool UpdateCloudSyncTransfers()
{
    if (NetworkCloudSyncFileManager* manager = GetNetworkCloudSyncFileManager())
        manager->Update();
    return true;
}

void ShutdownCloudSyncTransfers()
{
    NetworkCloudSync::Shutdown();
    NetworkCloudSyncFileManager::Destroy();
}
