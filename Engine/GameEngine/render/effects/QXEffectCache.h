#pragma once

// The one process-wide store of the shader programs the renderer draws with. At the render start it
// loads every shader pack the resource locations hold, in ascending order of their name symbols (the
// first pack providing a program wins), keeping for each program a record that knows where its
// shaders lie in its pack. A frame asking for a program has its device objects made by jobs (read
// the shader bytes, create the shaders, then the programs) and waits for them through its update
// list; a failed creation is tried again at most three times in all, after which the program counts
// as missing. Programs unused for 600 frames lose their device objects again (their records stay).
//
// Threads: packs load, lookups and requests run on the game thread; creation jobs on the workers;
// ProcessCreations on the render thread. Allocation takes the heap lock (always innermost); the set
// table the set lock; program states, lists, attempts, the tick and the shaders' platform pointers
// the program lock. The set and program locks are never held together.

#include "core/jobs/JobHandleBase.h"
#include "core/memory/LinearHeap.h"
#include "core/object/Ptr.h"
#include "os/CriticalSection.h"
#include "render/effects/EffectFeatureKey.h"
#include "render/effects/EffectInputLayoutTable.h"
#include "render/effects/QXEffectProgram.h"

#include <cstdint>

class DataStream;
class RenderFrameUpdateList;
struct EffectDispatchItem;
struct EffectDrawContext;
struct EffectDrawItem;
struct GFXPlatformVertexLayout;

// The key of a variant set besides its effect type. Quality -1 in a request means the current one.
struct EffectVariantKey
{
    StaticFeatureSet mStaticSet = 0;
    int32_t mQuality = 0;
    uint64_t mMaterialKey = 0;
};

// A list of programs in one state, or of shaders.
template <class T>
struct QXEffectList
{
    int32_t mCount = 0;
    T* mpHead = nullptr;
    T* mpTail = nullptr;
};

// The new programs of a pack being loaded: chained in file order and marked Released, but reachable
// by nobody until PublishPrograms puts them at the tail of the Released list and in their sets.
struct QXEffectPackPrograms
{
    // Where a program's index node goes: to the front of a bucket of its set.
    struct Index
    {
        QXEffectProgramNode* mpNode;
        QXEffectProgramNode** mppBucket;
    };
    QXEffectProgram* mpHead = nullptr;
    QXEffectProgram* mpTail = nullptr;
    int32_t mCount = 0;
    Index* mpIndex = nullptr; // the loader's room for one entry per program it may add
};

class QXEffectCache
{
public:
    static constexpr uint32_t kSetBucketCount = 64567;
    static constexpr int32_t kEvictionFrames = 600;
    static constexpr int32_t kEvictionBudget = 50;
    static constexpr uint8_t kMaxCreationAttempts = 3;

    // ---- life ---------------------------------------------------------------------------------------
    // Makes the one cache (nothing when it exists) and clears the packages-loaded flag.
    static bool CreateEffectCache();
    // Loads the packs ("*.qxfxpack") once per life: when the cache exists and they are not loaded yet.
    static void Create();
    // Loads packs that appeared since (game data mounted later); packs already loaded are skipped.
    static void LoadNewPackages();
    // Deletes every device object and record and forgets the loaded packs; nothing without a cache.
    static void Destroy();
    static QXEffectCache* Get();
    // Moves whenever what a look-up may answer changes: a cache made or destroyed, programs
    // published, a set added, a program provider installed or taken away, a program that had failed
    // for good made again. A caller that keeps an answer asks again once it has moved.
    static uint32_t GetChangeCount();
    static void NoteChange();

    // ---- lookups (game thread) -------------------------------------------------------------------------
    // CRC-64 of the set's variant name (static features only, no debug suffix).
    static uint64_t HashVariantKey(int32_t effectType, const EffectVariantKey& key);
    // The set of the key; the static features are resolved against the type's rules on a miss, and the
    // unresolved key is aliased to the set found. Creation is for the pack loader only.
    QXEffectVariantSet* FindVariantSet(int32_t effectType, const EffectVariantKey& key, bool create);
    // The same with the key's HashVariantKey computed ahead by the caller.
    QXEffectVariantSet* FindVariantSet(int32_t effectType, const EffectVariantKey& key, uint64_t hash, bool create);
    // The program of the dynamic set (resolved on a miss and aliased). Null when missing, or failed
    // three times. Touches a Ready program's place in the least-recently-used order.
    QXEffectProgram* FindProgramInSet(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet, bool preload);

    static QXEffectVariantSet* LookupVariantSet(int32_t effectType, StaticFeatureSet staticSet, uint64_t materialKey,
                                                int32_t quality);
    // Finds the program, stamps it used in the frame and asks for its creation; the frame waits for
    // it through the update list (when given). The program returned may still be creating.
    static QXEffectProgram* PrepareProgram(RenderFrameUpdateList* list, int32_t frameNumber, QXEffectVariantSet* set,
                                           DynamicFeatureSet dynamicSet);
    // LookupVariantSet (material key 0) then PrepareProgram. A request nothing answers draws nothing:
    // each such variant is told once per cache life under the "Effects" trace, with the effect type
    // and the resolved features a pack's program would carry for it.
    static QXEffectProgram* GetProgram(RenderFrameUpdateList* list, int32_t frameNumber, int32_t effectType,
                                       StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet, int32_t quality);
    // Waits for the program's creation (giving the device back to the render thread first); false for
    // null. The mask and pass count are filled when given.
    static bool EnsureProgramReady(QXEffectProgram* program, EffectParameterMask* mask, int32_t* passCount);
    // The pass's mask and, for compute programs, its group size; false for null or an index out of range.
    static bool GetPassInfo(QXEffectProgram* program, int32_t pass, EffectParameterMask* mask, uint32_t groupSize[3]);

    // ---- creation ---------------------------------------------------------------------------------------
    JobHandleBase RequestProgram(QXEffectProgram* program, float deadline, int32_t priority,
                                 RenderFrameUpdateList* list);
    // Through a frame's update list when the program's creation ended in failure: true queues another
    // attempt (the frame keeps waiting), false gives up (after three attempts, with a message).
    static bool RetryCreation(JobOwnerBase* creation, void* cache);
    // In render-thread lockstep a frame's request is made when the render thread applies that frame:
    // this is the frame's apply callback (data is the program), answering 1 (done).
    static int32_t CreateWhenApplied(uint32_t fence, void* data);
    // Asks for a program ahead of its use at the current quality; an empty handle when it is missing
    // (with a message) or nothing was started.
    static JobHandleBase PreloadEffect(int32_t effectType, const EffectFeatureKey& features, uint64_t materialKey,
                                       float deadline, int32_t priority);
    // The scene-open bracket: while it is open nothing is evicted, and programs preloaded in it are
    // kept until the next tick. The tick goes 1 .. 65535 and then 1 again.
    static void Tick();
    static void EndTick();
    // [0] programs being created, [1] programs created or being created; untouched without a cache.
    static void GetPendingCount(uint32_t counts[2]);
    // Prints every program's name (matching the wildcard filter when it is not empty).
    static void DumpStatus(const char* filter);
    // Render thread, once per loop pass: programs not used for 600 frames before frameNumber (and not
    // preloaded in the current tick) lose their device objects, at most `budget` of them; then one
    // pass of input layout pruning with the completed fence.
    void ProcessCreations(int32_t frameNumber, uint32_t completedFence, int32_t budget);

    // ---- drawing (render thread) -------------------------------------------------------------------------
    // A draw or dispatch item executed with a pass of its program, its input layouts from the cache's
    // table (ExecuteEffectDraw, ExecuteEffectDispatch); false, with nothing bound, without a cache.
    static bool Draw(const EffectDrawItem& item, EffectDrawContext& context);
    static bool ExecuteDispatch(const EffectDispatchItem& item, EffectDrawContext& context);
    // An executed draw or dispatch's program use, for a running effect preload recording (what Draw
    // and ExecuteDispatch note; the frame graph's execution, binding through its own context, too).
    static void NoteDrawUse(const EffectDrawItem& item);
    static void NoteDispatchUse(const EffectDispatchItem& item);
    // The shared copy of a vertex layout (GetSharedVertexLayout); null without a cache.
    static const GFXPlatformVertexLayout* GetVertexLayout(const GFXPlatformVertexLayout& layout);
    // A dying vertex state's input layouts go; nothing without a cache.
    static void ReleaseInputLayouts(const QXGFXVertexState* state);
    EffectInputLayoutTable& GetInputLayouts() { return mInputLayouts; }

    // ---- pack loading (LoadShaderPack) -------------------------------------------------------------------
    QXEffectShader* NewShader(uint32_t stage, const EffectParameterMask& mask, uint32_t offset, uint32_t size);
    // Starts bringing the set-table bucket of a HashVariantKey into the processor's cache: the loader
    // hashes a run of records before looking them up, so the lookups need not wait on the table.
    void PrefetchSetBucket(uint64_t hash) const;
    // A program record with its passes and overrides at their defaults, in no list.
    QXEffectProgram* NewProgram(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet, uint32_t passCount,
                                uint32_t overrideCount, bool compute, const Ptr<DataStream>& packStream);
    // Whether the set holds a program under exactly this dynamic set (no resolution).
    bool HasProgramExactly(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet);
    // NewProgram for a record of the pack being loaded, added to the pack's new programs.
    QXEffectProgram* NewPackProgram(QXEffectPackPrograms& programs, QXEffectVariantSet* set,
                                    DynamicFeatureSet dynamicSet, uint32_t passCount, uint32_t overrideCount,
                                    bool compute, const Ptr<DataStream>& packStream);
    // Publishes the pack's new programs: Released, in file order, and indexed in their sets.
    void PublishPrograms(QXEffectPackPrograms& programs);
    // Holds the set, program and heap locks, in the order every path takes them, across a run of
    // pack records: the loader's lookups and allocations then re-enter locks already held instead of
    // taking each afresh, and other threads wait at most one run. EndPackBatch lets them go.
    void BeginPackBatch();
    void EndPackBatch();

    // ---- inspection ---------------------------------------------------------------------------------------
    const QXEffectList<QXEffectProgram>& GetStateList(int32_t state) const { return mStateLists[state]; }
    const QXEffectList<QXEffectShader>& GetShaderList() const { return mShaders; }
    uint16_t GetTick() const { return mTick; }
    int32_t GetSetCount() const { return mSetCount; }
    bool IsPreloadWindowOpen() const { return mPreloadWindow != 0; }
    // The names of the packs loaded, as their symbols' values, in load order.
    static uint32_t GetLoadedPackageCount();
    static uint64_t GetLoadedPackage(uint32_t index);

    // For a test that moves a program's clock: the program's last-used frame.
    void SetLastUsedFrame(QXEffectProgram* program, int32_t frame);
    // A program whose variant set is missing from the packs: made Ready at once without device
    // objects, with the passes and masks the caller gives (the program provider's stubs).
    QXEffectProgram* AddStubProgram(QXEffectVariantSet* set, DynamicFeatureSet dynamicSet, uint32_t passCount,
                                    bool compute, const EffectParameterMask& mask, const uint32_t groupSize[3]);

    // Internal, for the creation jobs.
    void SetProgramState(QXEffectProgram* program, int8_t state);
    CriticalSection& ProgramLock() { return mProgramLock; }

private:
    QXEffectCache();
    ~QXEffectCache();
    QXEffectCache(const QXEffectCache&) = delete;
    QXEffectCache& operator=(const QXEffectCache&) = delete;

    struct SetNode
    {
        uint64_t mHash = 0;
        SetNode* mpNext = nullptr;
        QXEffectVariantSet* mpSet = nullptr;
    };

    void* HeapAlloc(size_t size, uint32_t alignment);
    // The same without zeroing, for records whose constructors set every field.
    void* HeapAllocUninitialised(size_t size, uint32_t alignment);
    static void LoadShaderPackages(const char* pattern);
    QXEffectVariantSet* FindSetNode(uint64_t hash) const;
    void AddSetNode(uint64_t hash, QXEffectVariantSet* set);
    void LinkSetNode(SetNode* node, uint64_t hash, QXEffectVariantSet* set);
    QXEffectProgram* FindProgramNode(const QXEffectVariantSet* set, DynamicFeatureSet key) const;
    void AddProgramNode(QXEffectVariantSet* set, DynamicFeatureSet key, QXEffectProgram* program);
    static void LinkProgramNode(QXEffectProgramNode* node, QXEffectVariantSet* set, DynamicFeatureSet key,
                                QXEffectProgram* program);
    void Unlink(QXEffectProgram* program);
    void Append(QXEffectProgram* program, int32_t state);
    JobHandleBase QueueProgramCreation(QXEffectProgram* program, float deadline, int32_t priority);
    JobHandleBase StartProgramJobs(QXEffectProgram* program, float deadline, int32_t priority);
    JobHandleBase StartShaderJob(QXEffectProgram* program, QXEffectShader* shader, float deadline, int32_t priority);
    void ReleaseProgramObjects(QXEffectProgram* program);
    void TellMissingProgram(int32_t effectType, StaticFeatureSet staticSet, DynamicFeatureSet dynamicSet,
                            int32_t quality);

    LinearHeap mHeap;
    EffectInputLayoutTable mInputLayouts; // render thread only
    SetNode** mpSetBuckets = nullptr;
    QXEffectVariantSet* mpAllSets = nullptr;
    QXEffectList<QXEffectProgram> mStateLists[kEffectProgramStateCount];
    QXEffectList<QXEffectShader> mShaders;
    int32_t mSetCount = 0;
    int32_t mSetNodeCount = 0;
    uint16_t mTick = 1;
    uint32_t mPreloadWindow = 0;
    // The keys looked up last and their answers, so that a set asked for every frame (the frame's
    // own program) is not named and hashed again each time. Sets live as long as the cache, so a set
    // found never dangles; a key without a set is answered so only while no set node has been added
    // since (a pack may bring it).
    struct RecentSet
    {
        int32_t mEffectType = -1;
        EffectVariantKey mKey;
        QXEffectVariantSet* mpSet = nullptr;
        int32_t mSetNodeCount = -1; // the count of set nodes when the key was found without a set
    };
    static constexpr uint32_t kRecentSetCount = 4;
    RecentSet mRecentSets[kRecentSetCount];
    uint32_t mNextRecentSet = 0; // under mSetLock, as the entries
    CriticalSection mHeapLock;
    CriticalSection mSetLock;
    CriticalSection mProgramLock;
};

// The bucket count of a variant set with f dynamic features: the first of 2, 11, 37 and 67 that is at
// least 2^f / 2, else 131.
uint16_t EffectVariantBucketCount(int32_t dynamicFeatureCount);
