#include "ObjCacheTestSupport.h"

#include "core/diag/EngineClock.h"
#include "core/diag/FrameStats.h"
#include "core/memory/HeapFigures.h"
#include "core/thread/FrameTimer.h"
#include "meta/MetaRegistration.h"
#include "resources/MemoryReclaim.h"
#include "resources/ObjCacheSettings.h"
#include "resources/RenderServices.h"

#include <string>

int32_t CacheItem::sLive = 0;
int32_t CacheTexture::sLive = 0;
uint64_t CacheBench::sHeapSize = 0;
uint64_t CacheBench::sBaseAllocated = 0;
uint64_t CacheBench::sVramBudget = 0;
uint64_t CacheBench::sTicks = 0;
uint64_t CacheBench::sTicksPerRead = 1;

namespace
{
uint64_t HeapSize(int32_t)
{
    return CacheBench::sHeapSize;
}

uint64_t Allocated(int32_t)
{
    return CacheBench::sBaseAllocated + static_cast<uint64_t>(CacheItem::sLive) * CacheBench::kItemBytes;
}

uint64_t VramBudget()
{
    return CacheBench::sVramBudget;
}

uint64_t VramInUse()
{
    return static_cast<uint64_t>(CacheTexture::sLive) * CacheBench::kTextureBytes;
}

uint64_t Clock()
{
    CacheBench::sTicks += CacheBench::sTicksPerRead;
    return CacheBench::sTicks;
}

int32_t TextureMemorySize(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    *static_cast<int32_t*>(pUserData) = static_cast<int32_t>(CacheBench::kTextureBytes);
    return eMetaOp_Succeed;
}

MetaOperationDescription sTextureSizeOp;
} // namespace

void ObjCacheTest::SetUp()
{
    ResourceTableTest::SetUp();
    MetaClassDescription* texture = GetMetaClassDescription<CacheTexture>();
    texture->mFlags |= MetaClassDescription::eFlag_RenderResource;
    if (texture->GetOperation(eMetaOpId_GetMemorySize) == nullptr)
    {
        sTextureSizeOp = {eMetaOpId_GetMemorySize, &TextureMemorySize, nullptr};
        texture->AddOperation(&sTextureSizeOp);
    }
    CacheBench::sHeapSize = 1000 * CacheBench::kItemBytes;
    CacheBench::sBaseAllocated = 0;
    CacheBench::sVramBudget = 0;
    CacheBench::sTicks = 1;
    CacheBench::sTicksPerRead = 1;
    HeapFigures::SetSource(&HeapSize, &Allocated);
    RenderServiceHooks hooks;
    hooks.mGetGraphicsBudget = &VramBudget;
    hooks.mGetGraphicsInUse = &VramInUse;
    RenderServices::SetHooks(hooks);
    SetEngineClockSource(&Clock, 1000000);
    FrameStats::Reset();
    MemoryReclaim::Reset();
    GetIncrementalEvictionSettings() = IncrementalEvictionSettings();
    GetReclaimSettings() = ReclaimSettings();
    // A cache of its own, on this test's table.
    ObjCacheMgr::Destroy();
    ASSERT_TRUE(ObjCacheMgr::Initialize());
    // Frames well past every record's stamp of -1.
    AdvanceFrames(1000);
}

void ObjCacheTest::TearDown()
{
    // Records the tests pinned or drew this frame let their objects go too.
    Cache().ClearPools();
    Cache().BeginEvictionPass();
    EraseAllRecords();
    ObjCacheMgr::Destroy();
    ASSERT_TRUE(ObjCacheMgr::Initialize());
    HeapFigures::SetSource(nullptr, nullptr);
    RenderServices::ClearHooks();
    SetEngineClockSource(nullptr, 0);
    FrameStats::Reset();
    GetIncrementalEvictionSettings() = IncrementalEvictionSettings();
    GetReclaimSettings() = ReclaimSettings();
    ResourceTableTest::TearDown();
}

HandleBase ObjCacheTest::AddLoaded(const char* name, MetaClassDescription* pType, int32_t age)
{
    void* object = pType->New();
    HandleBase handle = Table()->InsertObject(ResourceAddress(name), object, pType);
    handle.GetHandleObjectInfo()->mLastTouchedFrame = FrameTimer::GetFrameNumber() - age;
    return handle;
}

void ObjCacheTest::AddLoadedRecords(const char* prefix, int32_t count, MetaClassDescription* pType, int32_t age)
{
    for (int32_t i = 0; i < count; ++i)
        AddLoaded((std::string(prefix) + std::to_string(i)).c_str(), pType, age);
}

void ObjCacheTest::AdvanceFrames(int32_t frames)
{
    for (int32_t i = 0; i < frames; ++i)
        FrameTimer::Advance(0.0f);
}

void ObjCacheTest::AdvanceSeconds(double seconds)
{
    CacheBench::sTicks += static_cast<uint64_t>(seconds * 1000000.0);
}

void ObjCacheTest::SetHeapFree(uint64_t freeBytes)
{
    CacheBench::sBaseAllocated = 0;
    const uint64_t used = Allocated(-1);
    CacheBench::sBaseAllocated = CacheBench::sHeapSize - freeBytes - used;
}
