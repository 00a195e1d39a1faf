#pragma once

// Start-up row of cloud sync's types: the records' descriptions and their maps'
// (network/cloud/CloudSyncTypes.cpp).
void RegisterCloudSyncTypes();
