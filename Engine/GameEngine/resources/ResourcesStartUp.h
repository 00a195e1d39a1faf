#pragma once

// The resource layer's rows of the start-up table, over the stream layer's: the table of handle
// object records, after the resource locations (which therefore outlive every record) and the
// resource sets and framer over them, then the object cache on top of the table, then the
// asynchronous load queue (gone before the cache).

#include "resources/AsyncLoadQueue.h"
#include "resources/HandleObjectInfoTable.h"
#include "resources/HandleRecordTypes.h"
#include "resources/ObjCacheMgr.h"
#include "resources/ResourceLocationsStartUp.h"
#include "resources/archive/ArchiveContainers.h"
#include "resources/bundle/BundleStartUp.h"
#include "resources/eventstorage/EventStorageContainers.h"
#include "resources/framer/ResourceFramerStartUp.h"
#include "resources/language/LanguageResLocal.h"
#include "resources/preload/PreloadPackage.h"
#include "streams/StreamsStartUp.h"

inline constexpr EngineStartUpRank kResourcesStartUpRank = 40;

inline constexpr std::array kResourcesOwnStartUpRows{
    EngineStartUpRow{"resource locations", nullptr, &StartResourceLocations, &StopResourceLocations},
    EngineStartUpRow{"archives", &RegisterArchiveTypes, nullptr, nullptr},
    EngineStartUpRow{"resource sets", &RegisterResourceSetTypes, &StartResourceSets, &StopResourceSets},
    EngineStartUpRow{"resource framer", nullptr, &StartResourceFramer, &StopResourceFramer},
    EngineStartUpRow{"handle table", &RegisterHandleRecordTypes, &HandleObjectInfoTable::Initialize,
                     &HandleObjectInfoTable::Shutdown},
    EngineStartUpRow{"object cache", nullptr, &ObjCacheMgr::Initialize, &ObjCacheMgr::Destroy},
    EngineStartUpRow{"bundles", &RegisterBundleTypes, nullptr, &StopBundles},
    EngineStartUpRow{"async load queue", nullptr, &AsyncLoadQueue::Create, &AsyncLoadQueue::Shutdown},
    EngineStartUpRow{"preload packages", &PreloadPackage::RegisterTypes, nullptr, nullptr},
    EngineStartUpRow{"event storage", &RegisterEventStorageTypes, nullptr, nullptr},
    EngineStartUpRow{"localised texts", &RegisterLocalizedTextTypes, nullptr, nullptr},
};
inline constexpr auto kResourcesStartUpRows =
    JoinStartUpRows<kResourcesStartUpRank, kResourcesOwnStartUpRows, kStreamsStartUpRows>();

inline bool StartUpToResources()
{
    return StartEngineUpTo(kResourcesStartUpRows);
}
