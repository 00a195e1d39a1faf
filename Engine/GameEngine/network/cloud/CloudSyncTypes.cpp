// Descriptions of the cloud sync records and of the maps that hold them. The records describe no
// members: only their object functions (create, delete, construct, copy, destroy), so that the maps
// can make, copy and compare their elements through the containers' operations.

#include "network/cloud/CloudSyncTypes.h"

#include "network/cloud/CloudSyncContainers.h"

#include "containers/Map.h"
#include "core/text/String.h"
#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"

#define CONTAINER_LIST "network/cloud/CloudSyncContainerList.inl"
#define CONTAINER_LIST_REGISTER RegisterCloudSyncContainers
#include "streams/ContainerListDefinitions.inl"

namespace
{

void DescribeCloudFileInfo(MetaClassDescription* d)
{
    BeginDescription<CloudFileInfo>(d, "NetworkCloudSyncFileManager::CloudFileInfo");
}

void DescribeCloudLocation(MetaClassDescription* d)
{
    BeginDescription<CloudLocation>(d, "CloudLocation");
}

void DescribeCloudSyncCallbacks(MetaClassDescription* d)
{
    BeginDescription<CloudSyncCallbacks>(d, "CloudSyncCallbacks");
}

const MetaRegistrationRow kCloudSyncGetters[] = {
    MetaDescriptionGetterRow<CloudFileInfo>(),
    MetaDescriptionGetterRow<CloudLocation>(),
    MetaDescriptionGetterRow<CloudSyncCallbacks>(),
};

} // namespace

META_DESCRIPTION_GETTER(CloudFileInfo, &DescribeCloudFileInfo)
META_DESCRIPTION_GETTER(CloudLocation, &DescribeCloudLocation)
META_DESCRIPTION_GETTER(CloudSyncCallbacks, &DescribeCloudSyncCallbacks)

void RegisterCloudSyncTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kCloudSyncGetters);
    RegisterCloudSyncContainers();
}
