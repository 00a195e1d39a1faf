#include "render/effects/QXEffectCache.h"

#include "address/ResourceLogicalLocation.h"
#include "address/ResourceRootLocation.h"
#include "containers/Map.h"
#include "core/diag/Diagnostics.h"
#include "core/hashing/CRC.h"
#include "core/jobs/JobScheduler.h"
#include "core/text/String.h"
#include "core/thread/FrameTimer.h"
#include "core/thread/ScopedLock.h"
#include "render/QXGFXVertexState.h"
#include "render/RenderFrameUpdateList.h"
#include "render/RenderThread.h"
#include "render/VertexLayoutCache.h"
#include "render/config/RenderDevice.h"
#include "render/d3d11/GFXPlatformShaders.h"
#include "render/effects/EffectDrawExecution.h"
#include "render/effects/EffectMacroName.h"
#include "render/effects/EffectProgramProvider.h"
#include "render/effects/EffectQuality.h"
#include "render/effects/EffectTechniqueTables.h"
#include "render/effects/QXEffectPreload.h"
#include "render/effects/ShaderPack.h"
#include "streams/DataStream.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
constexpr int32_t kCacheHeapPageSize = 256 * 1024;
constexpr const char* kShaderPackPattern = "*.qxfxpack";

QXEffectCache* gpEffectCache = nullptr;
std::atomic<uint32_t> gEffectCacheChanges{0};
// The packs loaded so far (their name symbols) and whether this life has loaded them.
std::vector<uint64_t> gLoadedPackages;
bool gPackagesLoaded = false;
// The missing variants told so far (CRC-64 of their names), under the set lock.
std::vector<uint64_t> gMissingTold;
// The requests already answered by a told name, under the set lock: a frame that asks again for the
// same missing program is turned away before its name is built and hashed.
struct MissingProgramRequest
{
    int32_t mEffectType;
    int32_t mQuality;
    StaticFeatureSet mStaticSet;
    DynamicFeatureSet mDynamicSet;

    bool operator==(const MissingProgramRequest&) const = default;
};
std::vector<MissingProgramRequest> gMissingRequests;

// The name of a program for messages: the set's type, quality and material key with the features given.
void BuildProgramName(char (&name)[128], const QXEffectVariantSet& set, const EffectFeatureKey& features,
                      int32_t quality)
{
    BuildEffectMacroName(name, sizeof(name), set.mEffectType, features, quality, set.mMaterialKey, false, nullptr);
}
} // namespace

uint16_t EffectVariantBucketCount(int32_t dynamicFeatureCount)
{
    const uint64_t needed = dynamicFeatureCount <= 0 ? 0 : (uint64_t{1} << std::min(dynamicFeatureCount, 40)) / 2;
    for (const uint16_t count : {uint16_t{2}, uint16_t{11}, uint16_t{37}, uint16_t{67}})
        if (count >= needed)
            return count;
    return 131;
}

// ---- life --------------------------------------------------------------------------------------------

QXEffectCache::QXEffectCache() : mHeap(kCacheHeapPageSize, -1, eMiscAlloc)
{
    // Half a megabyte of empty buckets, of which a game's sets touch a few pages: a zeroed block from
    // the system comes as untouched zero pages, where value-initialising a new[] array would write
    // (and so fault in) every page of it at start-up. Null pointers are all-zero bytes here.
    mpSetBuckets = static_cast<SetNode**>(std::calloc(kSetBucketCount, sizeof(SetNode*)));
}

QXEffectCache::~QXEffectCache()
{
    std::free(mpSetBuckets);
}

QXEffectCache* QXEffectCache::Get()
{
    return gpEffectCache;
}

uint32_t QXEffectCache::GetChangeCount()
{
    return gEffectCacheChanges.load(std::memory_order_acquire);
}

void QXEffectCache::NoteChange()
{
    gEffectCacheChanges.fetch_add(1, std::memory_order_acq_rel);
}

bool QXEffectCache::CreateEffectCache()
{
    if (gpEffectCache == nullptr)
    {
        gpEffectCache = new (std::nothrow) QXEffectCache();
        if (gpEffectCache != nullptr && gpEffectCache->mpSetBuckets == nullptr)
        {
            delete gpEffectCache; // no memory for its buckets: no cache
            gpEffectCache = nullptr;
        }
    }
    gPackagesLoaded = false;
    NoteChange();
    return gpEffectCache != nullptr;
}

void QXEffectCache::Create()
{
    if (gpEffectCache == nullptr || gPackagesLoaded)
        return;
    LoadShaderPackages(kShaderPackPattern);
    gPackagesLoaded = true;
}

void QXEffectCache::LoadNewPackages()
{
    if (gpEffectCache != nullptr)
        LoadShaderPackages(kShaderPackPattern);
}

void QXEffectCache::LoadShaderPackages(const char* pattern)
{
    ResourceLocationMap locations;
    const String text(pattern);
    GetRootResourceLocations(locations, &text);
    for (const auto& [name, location] : locations)
    {
        bool loaded = false;
        for (const uint64_t done : gLoadedPackages)
            loaded = loaded || done == name.GetCRC();
        if (loaded || !location)
            continue;
        Ptr<DataStream> stream = location->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
        if (!stream)
            continue;
        // A trace, not an error: the shell echoes it under "--trace Effects".
        EngineLog(LogLevel::Diagnostic, "Effects", "Loading shader package %s\n", name.AsString());
        if (LoadShaderPack(stream))
            gLoadedPackages.push_back(name.GetCRC());
    }
}

void QXEffectCache::Destroy()
{
    QXEffectCache* cache = gpEffectCache;
    if (cache == nullptr)
        return;
    // A creation job that finishes moves its program to another state list under the program lock:
    // every one still running ends before the lists are taken down without that lock, or a program
    // moved behind the walk would be taken down twice.
    std::vector<QXEffectProgram*> running;
    {
        cache->mProgramLock.Enter();
        ScopedLock lock(&cache->mProgramLock);
        for (const QXEffectList<QXEffectProgram>& list : cache->mStateLists)
            for (QXEffectProgram* program = list.mpHead; program != nullptr; program = program->mpNext)
                if (!program->IsIdle())
                    running.push_back(program);
    }
    for (QXEffectProgram* program : running)
        program->ReleaseJob();
    // The input layouts go before the vertex shaders they were made for.
    cache->mInputLayouts.Clear();
    for (QXEffectList<QXEffectProgram>& list : cache->mStateLists)
    {
        // Every list goes whole, so its programs are not unlinked one by one; the next record is
        // fetched while this one is taken down.
        QXEffectProgram* next = list.mpHead;
        list = QXEffectList<QXEffectProgram>();
        while (QXEffectProgram* program = next)
        {
            next = program->mpNext;
            if (next != nullptr)
            {
                __builtin_prefetch(next);
                __builtin_prefetch(&next->mpNext);
                __builtin_prefetch(&next->mState);
            }
            // A Released program holds no device objects and, idle, waits for no job: its destructor
            // (which still waits for a completion call in flight) is all it needs. Every other one
            // has its creation ended before its platform programs go.
            if (program->mState != eEffectProgramState_Released || !program->IsIdle())
            {
                program->ReleaseJob();
                if (!program->IsCompute())
                    for (uint32_t i = 0; i < program->mPassCount; ++i)
                    {
                        DeletePlatformProgram(program->mpPasses[i].mpPlatformProgram);
                        program->mpPasses[i].mpPlatformProgram = nullptr;
                    }
            }
            program->~QXEffectProgram();
        }
    }
    for (QXEffectShader* shader = cache->mShaders.mpHead; shader != nullptr; shader = shader->mpNext)
    {
        if (JobScheduler* scheduler = JobScheduler::Get(); scheduler != nullptr && !shader->mJob.IsEmpty())
            scheduler->Wait(shader->mJob);
        DeletePlatformShader(shader->mpPlatformShader);
        shader->mpPlatformShader = nullptr;
        shader->mJob.Release();
    }
    for (QXEffectShader* shader = cache->mShaders.mpHead; shader != nullptr;)
    {
        QXEffectShader* next = shader->mpNext;
        shader->~QXEffectShader();
        shader = next;
    }
    gpEffectCache = nullptr;
    NoteChange();
    cache->mHeap.Reset();
    delete cache;
    gLoadedPackages.clear();
    gMissingTold.clear();
    gMissingRequests.clear();
    gPackagesLoaded = false;
}

uint32_t QXEffectCache::GetLoadedPackageCount()
{
    return static_cast<uint32_t>(gLoadedPackages.size());
}

uint64_t QXEffectCache::GetLoadedPackage(uint32_t index)
{
    return index < gLoadedPackages.size() ? gLoadedPackages[index] : 0;
}

void* QXEffectCache::HeapAllocUninitialised(size_t size, uint32_t alignment)
{
    mHeapLock.Enter();
    ScopedLock lock(&mHeapLock);
    return mHeap.Alloc(static_cast<int32_t>(size), alignment);
}

void* QXEffectCache::HeapAlloc(size_t size, uint32_t alignment)
{
    void* block = HeapAllocUninitialised(size, alignment);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

// ---- variant sets -------------------------------------------------------------------------------------

uint64_t QXEffectCache::HashVariantKey(int32_t effectType, const EffectVariantKey& key)
{
    char name[1024];
    const EffectFeatureKey features = EffectFeatureKey::FromParts(key.mStaticSet, 0);
    const uint32_t length =
        BuildEffectMacroName(name, sizeof(name), effectType, features, key.mQuality, key.mMaterialKey, false, nullptr);
    return CRC64(0, name, length);
}

QXEffectVariantSet* QXEffectCache::FindSetNode(uint64_t hash) const
{
    for (const SetNode* node = mpSetBuckets[hash % kSetBucketCount]; node != nullptr; node = node->mpNext)
        if (node->mHash == hash)
            return node->mpSet;
    return nullptr;
}

void QXEffectCache::AddSetNode(uint64_t hash, QXEffectVariantSet* set)
{
    if (auto* node = static_cast<SetNode*>(HeapAlloc(sizeof(SetNode), alignof(SetNode))))
        LinkSetNode(node, hash, set);
}

void QXEffectCache::LinkSetNode(SetNode* node, uint64_t hash, QXEffectVariantSet* set)
{
    node->mHash = hash;
    node->mpSet = set;
    SetNode*& head = mpSetBuckets[hash % kSetBucketCount];
    node->mpNext = head;
    head = node;
    ++mSetNodeCount;
}

void QXEffectCache::PrefetchSetBucket(uint64_t hash) const
{
    __builtin_prefetch(&mpSetBuckets[hash % kSetBucketCount]);
}

QXEffectVariantSet* QXEffectCache::FindVariantSet(int32_t effectType, const EffectVariantKey& key, bool create)
{
    int32_t nodesBefore = 0;
    {
        mSetLock.Enter();
        ScopedLock lock(&mSetLock);
        nodesBefore = mSetNodeCount;
        for (const RecentSet& recent : mRecentSets)
            if ((recent.mpSet != nullptr || (!create && recent.mSetNodeCount == mSetNodeCount)) &&
                recent.mEffectType == effectType && recent.mKey.mStaticSet == key.mStaticSet &&
                recent.mKey.mQuality == key.mQuality && recent.mKey.mMaterialKey == key.mMaterialKey)
                return recent.mpSet;
    }
    QXEffectVariantSet* set = FindVariantSet(effectType, key, HashVariantKey(effectType, key), create);
    mSetLock.Enter();
    ScopedLock lock(&mSetLock);
    // A miss is remembered under the node count read before the look-up: a set added since has
    // moved the count, so the miss is not answered again.
    mRecentSets[mNextRecentSet++ % kRecentSetCount] =
        RecentSet{effectType, key, set, set != nullptr ? -1 : nodesBefore};
    return set;
}

QXEffectVariantSet* QXEffectCache::FindVariantSet(int32_t effectType, const EffectVariantKey& key, uint64_t hash,
                                                  bool create)
{
    mSetLock.Enter();
    ScopedLock lock(&mSetLock);
    if (QXEffectVariantSet* set = FindSetNode(hash))
        return set;
    EffectVariantKey resolved = key;
    resolved.mStaticSet = EffectFeatureKey::MaskForEffect(effectType, key.mStaticSet, key.mQuality);
    // An already resolved key names the same set: its name, and so its hash, is the one just made.
    const uint64_t resolvedHash = resolved.mStaticSet == key.mStaticSet ? hash : HashVariantKey(effectType, resolved);
    QXEffectVariantSet* set = FindSetNode(resolvedHash);
    if (set == nullptr && create)
    {
        const int32_t features = EffectFeatureKey::CountDynamicFeatures(effectType, resolved.mStaticSet, key.mQuality);
        const uint16_t buckets = EffectVariantBucketCount(features);
        // The set, its bucket heads and its index node in one block (every part pointer-aligned).
        static_assert(sizeof(QXEffectVariantSet) % alignof(QXEffectProgramNode*) == 0 &&
                          sizeof(QXEffectProgramNode*) % alignof(SetNode) == 0 &&
                          alignof(QXEffectVariantSet) >= alignof(SetNode) &&
                          alignof(QXEffectVariantSet) >= alignof(QXEffectProgramNode*),
                      "the parts of a set's block follow each other without padding");
        const size_t headBytes = sizeof(QXEffectProgramNode*) * buckets;
        auto* block = static_cast<uint8_t*>(
            HeapAlloc(sizeof(QXEffectVariantSet) + headBytes + sizeof(SetNode), alignof(QXEffectVariantSet)));
        if (block == nullptr)
            return nullptr;
        set = reinterpret_cast<QXEffectVariantSet*>(block);
        auto** heads = reinterpret_cast<QXEffectProgramNode**>(block + sizeof(QXEffectVariantSet));
        auto* node = reinterpret_cast<SetNode*>(block + sizeof(QXEffectVariantSet) + headBytes);
        ::new (set) QXEffectVariantSet();
        set->mStaticSet = resolved.mStaticSet;
        set->mQuality = resolved.mQuality;
        set->mMaterialKey = resolved.mMaterialKey;
        set->mEffectType = static_cast<uint16_t>(effectType);
        set->mBucketCount = buckets;
        set->mpBuckets = heads;
        set->mpNextSet = mpAllSets;
        mpAllSets = set;
        ++mSetCount;
        LinkSetNode(::new (node) SetNode(), resolvedHash, set);
        NoteChange();
    }
    if (set != nullptr && hash != resolvedHash)
        AddSetNode(hash, set);
    return set;
}

QXEffectProgram* QXEffectCache::FindProgramNode(const QXEffectVariantSet* set, DynamicFeatureSet key) const
{
    for (const QXEffectProgramNode* node = set->mpBuckets[key % set->mBucketCount]; node != nullptr;
         node = node->mpNext)
        if (node->mKey == key && node->mpProgram != nullptr)
            return node->mpProgram;
    return nullptr;
}

void QXEffectCache::AddProgramNode(QXEffectVariantSet* set, DynamicFeatureSet key, QXEffectProgram* program)
{
    auto* node =
        static_cast<QXEffectProgramNode*>(HeapAlloc(sizeof(QXEffectProgramNode), alignof(QXEffectProgramNode)));
    if (node != nullptr)
        LinkProgramNode(node, set, key, program);
}

void QXEffectCache::LinkProgramNode(QXEffectProgramNode* node, QXEffectVariantSet* set, DynamicFeatureSet key,
                                    QXEffectProgram* program)
{
    node->mKey = key;
    node->mpProgram = program;
    QXEffectProgramNode*& head = set->mpBuckets[key % set->mBucketCount];
    node->mpNext = head;
    head = node;
}

QXEffectProgram* QXEffectCache::FindProgramInSet(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet, bool preload)
{
    if (set == nullptr)
        return nullptr;
    mProgramLock.Enter();
    ScopedLock lock(&mProgramLock);
    QXEffectProgram* program = FindProgramNode(set, dynamicSet);
    if (program == nullptr)
    {
        const DynamicFeatureSet resolved = EffectFeatureKey::ResolveDynamic(
            set->mEffectType, set->mStaticSet, dynamicSet, set->mQuality, kRenderRunningPlatform);
        program = FindProgramNode(set, resolved);
        if (program != nullptr && resolved != dynamicSet)
            AddProgramNode(set, dynamicSet, program);
    }
    if (program == nullptr)
        return nullptr;
    if (program->mState == eEffectProgramState_Ready)
    {
        Unlink(program);
        Append(program, eEffectProgramState_Ready);
    }
    if (program->mState == eEffectProgramState_Failed && program->mFailedAttempts >= kMaxCreationAttempts)
        return nullptr;
    if (!preload)
        program->mPreloadTick = 0;
    else if (mPreloadWindow != 0)
        program->mPreloadTick = mTick;
    return program;
}

bool QXEffectCache::HasProgramExactly(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet)
{
    mProgramLock.Enter();
    ScopedLock lock(&mProgramLock);
    return FindProgramNode(set, dynamicSet) != nullptr;
}

QXEffectVariantSet* QXEffectCache::LookupVariantSet(int32_t effectType, StaticFeatureSet staticSet,
                                                    uint64_t materialKey, int32_t quality)
{
    QXEffectCache* cache = gpEffectCache;
    if (cache == nullptr)
        return nullptr;
    const EffectVariantKey key{staticSet, quality == -1 ? GetEffectQuality() : quality, materialKey};
    QXEffectVariantSet* set = cache->FindVariantSet(effectType, key, false);
    if (set == nullptr && HasEffectProgramProvider())
        set = cache->FindVariantSet(effectType, key, true);
    return set;
}

QXEffectProgram* QXEffectCache::PrepareProgram(RenderFrameUpdateList* list, int32_t frameNumber,
                                               QXEffectVariantSet* set, DynamicFeatureSet dynamicSet)
{
    QXEffectCache* cache = gpEffectCache;
    if (cache == nullptr || set == nullptr)
        return nullptr;
    QXEffectProgram* program = cache->FindProgramInSet(set, dynamicSet, false);
    if (program == nullptr && HasEffectProgramProvider())
        program = ProvideStubProgram(set->mEffectType, set->mStaticSet, dynamicSet, set->mQuality, set->mMaterialKey);
    if (program == nullptr)
        return nullptr;
    program->mLastUsedFrame = frameNumber;
    JobHandleBase handle = cache->RequestProgram(program, 0.0f, 1, list);
    handle.Release();
    return program;
}

QXEffectProgram* QXEffectCache::GetProgram(RenderFrameUpdateList* list, int32_t frameNumber, int32_t effectType,
                                           StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet, int32_t quality)
{
    QXEffectProgram* program =
        PrepareProgram(list, frameNumber, LookupVariantSet(effectType, staticSet, 0, quality), dynamicSet);
    if (program == nullptr && gpEffectCache != nullptr)
        gpEffectCache->TellMissingProgram(effectType, staticSet, dynamicSet,
                                          quality == -1 ? GetEffectQuality() : quality);
    return program;
}

void QXEffectCache::TellMissingProgram(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                                       int32_t quality)
{
    const MissingProgramRequest request{effectType, quality, staticSet, dynamicSet};
    {
        mSetLock.Enter();
        ScopedLock lock(&mSetLock);
        for (const MissingProgramRequest& told : gMissingRequests)
            if (told == request)
                return;
    }
    // Named with the features a pack's program would carry for the request.
    const StaticFeatureSet resolvedStatic = EffectFeatureKey::MaskForEffect(effectType, staticSet, quality);
    const DynamicFeatureSet resolvedDynamic =
        EffectFeatureKey::ResolveDynamic(effectType, resolvedStatic, dynamicSet, quality, kRenderRunningPlatform);
    const EffectFeatureKey features = EffectFeatureKey::FromParts(resolvedStatic, resolvedDynamic);
    char name[256];
    const uint32_t length = BuildEffectMacroName(name, sizeof(name), effectType, features, quality, 0, false, nullptr);
    const uint64_t hash = CRC64(0, name, length);
    {
        mSetLock.Enter();
        ScopedLock lock(&mSetLock);
        gMissingRequests.push_back(request);
        for (const uint64_t told : gMissingTold)
            if (told == hash)
                return;
        gMissingTold.push_back(hash);
    }
    EngineLog(LogLevel::Diagnostic, "Effects",
              "Missing effect program %s: type %d features %08X %08X %08X quality %d\n", name, effectType,
              features.mWords[0], features.mWords[1], features.mWords[2], quality);
}

bool QXEffectCache::EnsureProgramReady(QXEffectProgram* program, EffectParameterMask* mask, int32_t* passCount)
{
    if (program == nullptr)
        return false;
    if (RenderThread::Exists())
        RenderThread::UnlockDevice();
    program->Wait();
    if (mask != nullptr)
        *mask = program->mParameterMask;
    if (passCount != nullptr)
        *passCount = program->mPassCount;
    return true;
}

bool QXEffectCache::GetPassInfo(QXEffectProgram* program, int32_t pass, EffectParameterMask* mask,
                                uint32_t groupSize[3])
{
    if (program == nullptr || pass < 0 || pass >= program->mPassCount)
        return false;
    if (RenderThread::Exists())
        RenderThread::UnlockDevice();
    program->Wait();
    if (mask != nullptr)
        *mask = *program->GetPassMask(pass);
    if (groupSize != nullptr && program->IsCompute())
        for (int i = 0; i < 3; ++i)
            groupSize[i] = program->mpComputePasses[pass].mGroupSize[i];
    return true;
}

// ---- records of the pack loader ------------------------------------------------------------------------

QXEffectShader* QXEffectCache::NewShader(uint32_t stage, const EffectParameterMask& mask, uint32_t offset,
                                         uint32_t size)
{
    void* block = HeapAlloc(sizeof(QXEffectShader), alignof(QXEffectShader));
    if (block == nullptr)
        return nullptr;
    auto* shader = ::new (block) QXEffectShader();
    shader->mStage = stage;
    shader->mParameterMask = mask;
    shader->mOffset = offset;
    shader->mSize = size;
    mProgramLock.Enter();
    ScopedLock lock(&mProgramLock);
    shader->mpPrev = mShaders.mpTail;
    (mShaders.mpTail != nullptr ? mShaders.mpTail->mpNext : mShaders.mpHead) = shader;
    mShaders.mpTail = shader;
    ++mShaders.mCount;
    return shader;
}

namespace
{
constexpr size_t RoundUp16(size_t bytes)
{
    return (bytes + 15) & ~size_t{15};
}
// A program's block: the record, the node that indexes it in its set, then its arrays, each part
// 16-byte aligned.
constexpr size_t kProgramRecordBytes = RoundUp16(sizeof(QXEffectProgram));
constexpr size_t kProgramNodeBytes = RoundUp16(sizeof(QXEffectProgramNode));
static_assert(alignof(QXEffectProgramNode) <= 16, "the node follows the record 16-byte aligned");

QXEffectProgramNode* OwnNodeOf(QXEffectProgram* program)
{
    return reinterpret_cast<QXEffectProgramNode*>(reinterpret_cast<uint8_t*>(program) + kProgramRecordBytes);
}
} // namespace

QXEffectProgram* QXEffectCache::NewProgram(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet, uint32_t passCount,
                                           uint32_t overrideCount, bool compute, const Ptr<DataStream>& packStream)
{
    const size_t overrideBytes = RoundUp16(sizeof(QXEffectSamplerOverride) * overrideCount);
    const size_t passBytes = compute ? sizeof(QXEffectComputePass) * passCount : sizeof(QXEffectPass) * passCount;
    constexpr uint32_t alignment = alignof(QXEffectProgram) > 16 ? alignof(QXEffectProgram) : 16;
    // Not zeroed: every part is constructed below, and a pack's programs are written once each.
    auto* block = static_cast<uint8_t*>(
        HeapAllocUninitialised(kProgramRecordBytes + kProgramNodeBytes + overrideBytes + passBytes, alignment));
    if (block == nullptr)
        return nullptr;
    uint8_t* arrays = block + kProgramRecordBytes + kProgramNodeBytes;
    // Default-initialised: every member has its initial value, so the block is not zeroed first.
    auto* program = ::new (block) QXEffectProgram;
    ::new (OwnNodeOf(program)) QXEffectProgramNode;
    program->mpSet = set;
    program->mDynamicSet = dynamicSet;
    program->mPassCount = static_cast<uint8_t>(passCount);
    program->mSamplerOverrideCount = static_cast<uint8_t>(overrideCount);
    program->mpPackStream = packStream;
    program->mpSamplerOverrides = reinterpret_cast<QXEffectSamplerOverride*>(arrays);
    for (uint32_t i = 0; i < overrideCount; ++i)
        ::new (&program->mpSamplerOverrides[i]) QXEffectSamplerOverride{0, 0, 0};
    uint8_t* passes = arrays + overrideBytes;
    if (compute)
    {
        program->mpComputePasses = reinterpret_cast<QXEffectComputePass*>(passes);
        for (uint32_t i = 0; i < passCount; ++i)
            ::new (&program->mpComputePasses[i]) QXEffectComputePass;
    }
    else
    {
        program->mpPasses = reinterpret_cast<QXEffectPass*>(passes);
        for (uint32_t i = 0; i < passCount; ++i)
            ::new (&program->mpPasses[i]) QXEffectPass;
    }
    return program;
}

QXEffectProgram* QXEffectCache::NewPackProgram(QXEffectPackPrograms& programs, QXEffectVariantSet* set,
                                               DynamicFeatureSet dynamicSet, uint32_t passCount, uint32_t overrideCount,
                                               bool compute, const Ptr<DataStream>& packStream)
{
    QXEffectProgram* program = NewProgram(set, dynamicSet, passCount, overrideCount, compute, packStream);
    if (program == nullptr)
        return nullptr;
    // Chained and indexed now, while the record and its set are in the processor's cache; the
    // publication then only splices the chain and links the nodes.
    program->mState = eEffectProgramState_Released;
    program->mpPrev = programs.mpTail;
    (programs.mpTail != nullptr ? programs.mpTail->mpNext : programs.mpHead) = program;
    programs.mpTail = program;
    QXEffectProgramNode* node = OwnNodeOf(program);
    node->mKey = dynamicSet;
    node->mpProgram = program;
    programs.mpIndex[programs.mCount++] = {node, &set->mpBuckets[dynamicSet % set->mBucketCount]};
    return program;
}

void QXEffectCache::PublishPrograms(QXEffectPackPrograms& programs)
{
    if (programs.mpHead == nullptr)
        return;
    NoteChange();
    mProgramLock.Enter();
    ScopedLock lock(&mProgramLock);
    QXEffectList<QXEffectProgram>& released = mStateLists[eEffectProgramState_Released];
    programs.mpHead->mpPrev = released.mpTail;
    (released.mpTail != nullptr ? released.mpTail->mpNext : released.mpHead) = programs.mpHead;
    released.mpTail = programs.mpTail;
    released.mCount += programs.mCount;
    // The nodes and buckets lie far apart in the heap: fetched a few entries ahead of their linking.
    constexpr int32_t kAhead = 8;
    for (int32_t i = 0; i < programs.mCount; ++i)
    {
        if (i + kAhead < programs.mCount)
        {
            __builtin_prefetch(programs.mpIndex[i + kAhead].mpNode, 1);
            __builtin_prefetch(programs.mpIndex[i + kAhead].mppBucket, 1);
        }
        const QXEffectPackPrograms::Index& entry = programs.mpIndex[i];
        entry.mpNode->mpNext = *entry.mppBucket;
        *entry.mppBucket = entry.mpNode;
    }
}

void QXEffectCache::BeginPackBatch()
{
    mSetLock.Enter();
    mProgramLock.Enter();
    mHeapLock.Enter();
}

void QXEffectCache::EndPackBatch()
{
    mHeapLock.Leave();
    mProgramLock.Leave();
    mSetLock.Leave();
}

QXEffectProgram* QXEffectCache::AddStubProgram(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet,
                                               uint32_t passCount, bool compute, const EffectParameterMask& mask,
                                               const uint32_t groupSize[3])
{
    QXEffectProgram* program = NewProgram(set, dynamicSet, passCount, 0, compute, Ptr<DataStream>());
    if (program == nullptr)
        return nullptr;
    program->mParameterMask = mask;
    for (uint32_t i = 0; i < passCount; ++i)
    {
        if (compute)
        {
            program->mpComputePasses[i].mParameterMask = mask;
            for (int k = 0; k < 3; ++k)
                program->mpComputePasses[i].mGroupSize[k] = groupSize[k];
        }
        else
            program->mpPasses[i].mParameterMask = mask;
    }
    mProgramLock.Enter();
    ScopedLock lock(&mProgramLock);
    SetProgramState(program, eEffectProgramState_Ready);
    LinkProgramNode(OwnNodeOf(program), set, dynamicSet, program);
    return program;
}

void QXEffectCache::SetLastUsedFrame(QXEffectProgram* program, int32_t frame)
{
    if (program != nullptr)
        program->mLastUsedFrame = frame;
}

// ---- state lists ----------------------------------------------------------------------------------------

void QXEffectCache::Unlink(QXEffectProgram* program)
{
    if (program->mState < 0 || program->mState >= kEffectProgramStateCount)
        return;
    QXEffectList<QXEffectProgram>& list = mStateLists[program->mState];
    (program->mpPrev != nullptr ? program->mpPrev->mpNext : list.mpHead) = program->mpNext;
    (program->mpNext != nullptr ? program->mpNext->mpPrev : list.mpTail) = program->mpPrev;
    program->mpPrev = program->mpNext = nullptr;
    --list.mCount;
}

void QXEffectCache::Append(QXEffectProgram* program, int32_t state)
{
    QXEffectList<QXEffectProgram>& list = mStateLists[state];
    program->mpPrev = list.mpTail;
    program->mpNext = nullptr;
    (list.mpTail != nullptr ? list.mpTail->mpNext : list.mpHead) = program;
    list.mpTail = program;
    ++list.mCount;
}

void QXEffectCache::SetProgramState(QXEffectProgram* program, int8_t state)
{
    if (program->mState == state)
        return;
    // A program that had failed for good is answered again.
    if (program->mState == eEffectProgramState_Failed && program->mFailedAttempts >= kMaxCreationAttempts)
        NoteChange();
    Unlink(program);
    program->mState = state;
    if (state == eEffectProgramState_Failed && program->mFailedAttempts < 255)
        ++program->mFailedAttempts;
    else if (state == eEffectProgramState_Ready)
        program->mFailedAttempts = 0;
    Append(program, state);
}

// ---- preloading, ticks, status -----------------------------------------------------------------------------

JobHandleBase QXEffectCache::PreloadEffect(int32_t effectType, const EffectFeatureKey& features, uint64_t materialKey,
                                           float deadline, int32_t priority)
{
    QXEffectCache* cache = gpEffectCache;
    if (cache == nullptr)
        return JobHandleBase();
    const EffectVariantKey key{features.GetStaticPart(), GetEffectQuality(), materialKey};
    QXEffectVariantSet* set = cache->FindVariantSet(effectType, key, false);
    QXEffectProgram* program = cache->FindProgramInSet(set, features.GetDynamicPart(), true);
    if (program != nullptr)
        return cache->RequestProgram(program, deadline, priority, nullptr);
    char name[128];
    BuildEffectMacroName(name, sizeof(name), effectType, features, -1, materialKey, false, nullptr);
    EngineLog(LogLevel::Ordinary, "Render", "*** Trying to preload missing effect \"%s\"\n", name);
    return JobHandleBase();
}

void QXEffectCache::Tick()
{
    QXEffectCache* cache = gpEffectCache;
    if (cache == nullptr)
        return;
    cache->mPreloadWindow = 1;
    cache->mProgramLock.Enter();
    ScopedLock lock(&cache->mProgramLock);
    cache->mTick = cache->mTick == 65535 ? 1 : static_cast<uint16_t>(cache->mTick + 1);
}

void QXEffectCache::EndTick()
{
    if (gpEffectCache != nullptr)
        gpEffectCache->mPreloadWindow = 0;
}

void QXEffectCache::GetPendingCount(uint32_t counts[2])
{
    QXEffectCache* cache = gpEffectCache;
    if (cache == nullptr)
        return;
    cache->mProgramLock.Enter();
    ScopedLock lock(&cache->mProgramLock);
    const uint32_t creating = static_cast<uint32_t>(cache->mStateLists[eEffectProgramState_Creating].mCount);
    counts[0] = creating;
    counts[1] = creating + static_cast<uint32_t>(cache->mStateLists[eEffectProgramState_Ready].mCount);
}

void QXEffectCache::DumpStatus(const char* filter)
{
    QXEffectCache* cache = gpEffectCache;
    if (cache == nullptr)
        return;
    const char* wanted = filter != nullptr ? filter : "";
    EngineLog(LogLevel::Ordinary, "Render", "Cache Status:\n%s\n", "");
    EngineLog(LogLevel::Ordinary, "Render", "Using filter: %s\n", wanted);
    cache->mProgramLock.Enter();
    ScopedLock lock(&cache->mProgramLock);
    for (const QXEffectList<QXEffectProgram>& list : cache->mStateLists)
        for (const QXEffectProgram* program = list.mpHead; program != nullptr; program = program->mpNext)
        {
            char name[128];
            const QXEffectVariantSet& set = *program->mpSet;
            BuildProgramName(name, set, EffectFeatureKey::FromParts(set.mStaticSet, program->mDynamicSet),
                             set.mQuality);
            if (wanted[0] == '\0' || String::MatchesWildcard(wanted, name))
                EngineLog(LogLevel::Ordinary, "Render", "\t%s\n", name);
        }
}

// ---- eviction ----------------------------------------------------------------------------------------------

void QXEffectCache::ProcessCreations(int32_t frameNumber, uint32_t completedFence, int32_t budget)
{
    mInputLayouts.Prune(completedFence);
    if (budget == 0 || mPreloadWindow != 0)
        return;
    // The whole pass holds the program lock: a program taken off the Ready list but not yet on the
    // Released one must not be touched by a lookup or a request in between, which would relink it
    // through the wrong list. The pass is bounded by the budget.
    mProgramLock.Enter();
    ScopedLock lock(&mProgramLock);
    QXEffectProgram* program = mStateLists[eEffectProgramState_Ready].mpHead;
    int32_t taken = 0;
    while (program != nullptr && taken < budget)
    {
        QXEffectProgram* next = program->mpNext;
        if (program->mPreloadTick != mTick)
        {
            const int32_t used = program->mLastUsedFrame;
            if (used >= frameNumber || frameNumber - used < kEvictionFrames)
                break;
            Unlink(program);
            program->mState = eEffectProgramState_Released;
            ReleaseProgramObjects(program);
            Append(program, eEffectProgramState_Released);
            ++taken;
        }
        program = next;
    }
}

namespace
{
// A running effect preload recording notes each program a draw or dispatch used, with the draw's
// render state and vertex layout (the recorder keeps the first time of each use).
void RecordProgramUse(const QXEffectProgram* program, const QXRenderStateBlock& renderState,
                      const GFXPlatformVertexLayout* layout)
{
    if (!QXEffectPreload::IsRecording() || program == nullptr || program->mpSet == nullptr)
        return;
    const QXEffectVariantSet& set = *program->mpSet;
    QXEffectPreload::RecordEffect(set.mEffectType, set.mStaticSet, program->mDynamicSet, set.mMaterialKey, renderState,
                                  layout);
}
} // namespace

void QXEffectCache::NoteDrawUse(const EffectDrawItem& item)
{
    // Every draw of a frame comes here; a preload recording seldom runs.
    if (!QXEffectPreload::IsRecording())
        return;
    const GFXPlatformVertexLayout* layout = item.mpVertexState != nullptr && item.mIndexSlot < kGFXMaxIndexBuffers
                                                ? item.mpVertexState->mpPlatformLayout[item.mIndexSlot]
                                                : nullptr;
    RecordProgramUse(item.mpProgram, item.mRenderState, layout);
}

void QXEffectCache::NoteDispatchUse(const EffectDispatchItem& item)
{
    RecordProgramUse(item.mpProgram, QXRenderStateBlock(), nullptr);
}

bool QXEffectCache::Draw(const EffectDrawItem& item, EffectDrawContext& context)
{
    QXEffectCache* cache = Get();
    if (cache == nullptr)
        return false;
    context.mpInputLayouts = &cache->mInputLayouts;
    if (!ExecuteEffectDraw(item, context))
        return false;
    NoteDrawUse(item);
    return true;
}

bool QXEffectCache::ExecuteDispatch(const EffectDispatchItem& item, EffectDrawContext& context)
{
    QXEffectCache* cache = Get();
    if (cache == nullptr)
        return false;
    context.mpInputLayouts = &cache->mInputLayouts;
    if (!ExecuteEffectDispatch(item, context))
        return false;
    NoteDispatchUse(item);
    return true;
}

const GFXPlatformVertexLayout* QXEffectCache::GetVertexLayout(const GFXPlatformVertexLayout& layout)
{
    return Get() != nullptr ? GetSharedVertexLayout(layout) : nullptr;
}

void QXEffectCache::ReleaseInputLayouts(const QXGFXVertexState* state)
{
    if (QXEffectCache* cache = Get())
        cache->mInputLayouts.ReleaseInputLayouts(state);
}
