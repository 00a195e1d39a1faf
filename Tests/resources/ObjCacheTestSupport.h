#pragma once

// The object cache's test bench: two cached types (main-heap items and graphics textures) whose
// live objects make up the memory figures the cache measures, an injected engine clock that the
// test moves, and render hooks that report a graphics budget when a test gives one. The fixture
// runs a fresh handle table and cache for every test.

#include "ResourceTestSupport.h"
#include "resources/HandleBase.h"
#include "resources/ObjCacheMgr.h"

#include <cstdint>
#include <vector>

struct CacheItem
{
    static int32_t sLive;
    CacheItem() { ++sLive; }
    ~CacheItem() { --sLive; }
    int32_t mValue = 0;
};

struct CacheTexture
{
    static int32_t sLive;
    CacheTexture() { ++sLive; }
    ~CacheTexture() { --sLive; }
    int32_t mValue = 0;
};

template <>
struct MetaTypeName<CacheItem>
{
    static constexpr const char* kName = "CacheItem";
};
template <>
struct MetaTypeName<CacheTexture>
{
    static constexpr const char* kName = "CacheTexture";
};

// What the bench's heap and device report.
struct CacheBench
{
    static constexpr uint64_t kItemBytes = 1u << 20;
    static constexpr uint64_t kTextureBytes = 1u << 20;
    static uint64_t sHeapSize;      // bytes
    static uint64_t sBaseAllocated; // bytes besides the live items
    static uint64_t sVramBudget;    // 0: no device budget
    static uint64_t sTicks;         // the engine clock (microseconds)
    static uint64_t sTicksPerRead;  // how far each read of the clock moves it
};

class ObjCacheTest : public ResourceTableTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    ObjCacheMgr& Cache() const { return *ObjCacheMgr::Get(); }
    MetaClassDescription* ItemType() const { return GetMetaClassDescription<CacheItem>(); }
    MetaClassDescription* TextureType() const { return GetMetaClassDescription<CacheTexture>(); }

    // A loaded record of the type under the name, last touched `age` frames ago.
    HandleBase AddLoaded(const char* name, MetaClassDescription* pType, int32_t age);
    // count loaded records "<prefix><i>" of the type, all of that age; the handles are dropped,
    // so only the table holds them.
    void AddLoadedRecords(const char* prefix, int32_t count, MetaClassDescription* pType, int32_t age);
    static void AdvanceFrames(int32_t frames);
    static void AdvanceSeconds(double seconds);
    // Heap figures so that `freeBytes` of the heap are free with the items alive now.
    static void SetHeapFree(uint64_t freeBytes);
};
