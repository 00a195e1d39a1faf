#pragma once

// The container descriptions of cloud sync, compiled once in network/cloud/CloudSyncTypes.cpp
// (see network/cloud/CloudSyncContainerList.inl).

#include "meta/ContainerInstantiations.h"
#include "network/cloud/CloudSyncRecords.h"

#define CONTAINER_LIST "network/cloud/CloudSyncContainerList.inl"
#include "streams/ContainerListDeclarations.inl"
