#pragma once

// Chore (resource extension "chore"): the engine's timeline resource. It owns a list of timed
// resources (ChoreResource) and a list of agents (ChoreAgent) whose index lists point into the
// resources; resources flagged as cuts hold embedded chores that are alternative edits of the same
// material, one of which may be the master cut. Editing keeps indices, counts and the cut list
// consistent. Playing a chore (instances, resource controllers, agent instances) is
// chore/ChoreInst*.h's; this class declares the entry points it implements. Main thread only.

#include <cstdint>

#include "chore/ChoreFwd.h"
#include "chore/WalkPath.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "meta/ToolProps.h"
#include "properties/PropertySet.h"
#include "resources/DependencyLoader.h"
#include "resources/Handle.h"
#include "resources/HandleBase.h"
#include "resources/language/LocalizeInfo.h"

class Agent;
class ChoreAgentInst;
class ChoreInst;
class HandleObjectInfo;
class PlaybackController;
class Scene;

class Chore
{
public:
    // mFlags bits.
    enum : uint32_t
    {
        eFlag_ResetNavCamsOnExit = 0x1,
        eFlag_BackgroundFade = 0x2,
        eFlag_BackgroundLoop = 0x4, // set on every new chore
        eFlag_EndPause = 0x8,
        eFlag_SkipClipLinking = 0x20,
        eFlag_IsCut = 0x40, // a cut embedded in a base chore
    };

    // Flags of AddResource.
    enum : int32_t
    {
        eAdd_AddSubChoreAgents = 0x1,    // a sub-chore's agents join this chore
        eAdd_ListOnSubChoreAgents = 0x2, // the new resource joins the agents the sub-chore shares
        eAdd_ReuseByName = 0x8,          // a resource of that name is returned instead
        eAdd_AgentResource = 0x10,
        eAdd_IncludeDefaultAgent = 0x20, // with eAdd_AddSubChoreAgents: "default" joins too
        eAdd_Embedded = 0x40,            // the handle is embedded under the name
        eAdd_Clip = 0x80,                // the handle is supplied: a clip resource
    };

    // Walks that follow cuts and sub-chores (clearing, loading, audio, master cuts) stop at this
    // depth, so a chore that contains itself ends instead of recursing without bound.
    static constexpr int32_t kMaxNestingDepth = 16;

    Chore();
    // Copies every member and deep-copies resources and agents (their owner becomes the copy).
    Chore(const Chore& other);
    Chore& operator=(const Chore&) = delete;
    ~Chore();

    int32_t GetNumAgents() const { return mAgents.GetSize(); }
    int32_t GetNumResources() const { return mResources.GetSize(); }
    // Null outside [0, size).
    ChoreAgent* GetAgent(int32_t index) const;
    // Null outside [0, size).
    ChoreResource* GetResource(int32_t index) const;
    bool IsValidResourceIndex(int32_t index) const;
    // The first agent whose name has this Symbol, else -1.
    int32_t FindAgentIndex(Symbol name) const;
    // The first agent with ChoreAgent::eFlag_ChoreAgent, else -1.
    int32_t FindFlaggedAgent() const;
    // Clears `out` and lists every resource named `name`; true when any was found.
    bool FindResourcesByName(Symbol name, DCArray<int32_t>& out) const;
    // Appends every agent's name in list order.
    void GetAgentNames(DCArray<String>& out) const;

    // The index of the new (or reused) resource; -1 when it cannot be made.
    int32_t AddResource(Symbol name, MetaClassDescription* pType, int32_t addFlags, const HandleBase& handle);
    // The index of the agent of that name, added when missing; -1 when it cannot be made.
    int32_t AddAgent(const String& name);
    // The first agent flagged as the chore's own, else a new one named after the chore.
    int32_t GetOrAddChoreAgent();
    // Removes and deletes the resource; agents' indices above it drop by one. Nothing outside
    // [0, size).
    void RemoveResource(int32_t index);
    // Removes and deletes the agent; its resources stay. Nothing outside [0, size).
    void RemoveAgent(int32_t index);
    // Empties the chore (cuts first, then resources and agents); the members stay.
    void Clear();

    // The end of the last block and the last key time of every enabled resource; at least 0.
    float ComputeLength() const;
    // A length above 0 is kept; any other recomputes, and -2 never shortens.
    void SetLength(float length);

    // With eFlag_IsCut the base chore (null when none was set); otherwise the chore itself.
    Chore* GetBaseChore();
    String GetBaseChoreName() const;
    // The first loadable master cut, the base chore's for a cut, else the chore itself.
    Chore* GetMasterCut();
    // A handle on the chore's own record; empty when it has none.
    Handle<Chore> GetHandle() const;
    HandleObjectInfo* GetHandleObjectInfo() const { return mhOwnRecord.GetHandleObjectInfo(); }
    // Keeps a counted pointer to the chore's own record (null releases it).
    void SetHandleMember(HandleObjectInfo* pRecord);
    void SetBaseChore(Chore* pBase) { mpBaseChore = pBase; }

    // The cut list: resources flagged ChoreResource::eFlag_Cut, in resource order.
    int32_t GetNumCuts() const { return mCuts.GetSize(); }
    ChoreResource* GetCut(int32_t index) const;
    // The chore of cut `index`, loaded on demand; null when it is no chore or cannot be had.
    Chore* GetCutChore(int32_t index) const;
    // Loads every cut's chore and links each to this chore as its base; answers how many are
    // chores.
    int32_t ResolveCutChores();

    // The line resource whose next block starts soonest at or after `time` (which advances to that
    // start); null when none.
    ChoreResource* FindNextBlockStart(float& time) const;
    // True when no resource plays audio; sub-chores are followed to kMaxNestingDepth.
    bool HasNoAudio(int32_t depth = 0) const;
    // Loads every enabled resource's object now (operation 13 on each), holding one lock on the
    // own record meanwhile.
    bool LoadResources();

    // Points the clip resources of `chore` at its base chore or at the base chore's cuts of the
    // same name. Run after a chore is read.
    static void LinkClipResources(Chore& chore);

    // --- Playing (chore/ChoreInst*.cpp, chore/ChoreResourceControllers*.cpp) -----------------------
    // Binds a new ChoreInst to the controller and resolves the agents; the instance also goes to
    // `out`. The caller plays the controller afterwards.
    ChoreInst* CreateInstance(Ptr<ChoreInst>& out, Scene* pScene, int32_t priority, const Map<String, String>* pRemap,
                              const Ptr<PlaybackController>& controller, bool createWithoutAgents = false,
                              bool playThisCut = false, const HandleBase& applyTarget = HandleBase(),
                              int32_t applyFlags = -1);
    void CreateAgentInstance(Ptr<ChoreAgentInst>& out, const Ptr<ChoreAgent>& choreAgent, const Ptr<Agent>& agent,
                             const Ptr<PlaybackController>& controller, ChoreInst* pInst);
    void CreateResourceControllers(const Ptr<ChoreAgentInst>& agentInst, const Ptr<ChoreAgent>& choreAgent,
                                   const Ptr<PlaybackController>& controller);
    // Operation 3 of the chore type: plays the chore as a resource of another chore (pUserData is
    // the AttachToControllerInfo). Its row joins the chore's description where it is defined.
    static MetaOperationFn MetaOperation_AttachToController;

    // Described members, in stream order.
    String mName;
    Flags mFlags;
    float mLength = 1.0f;
    int32_t mNumResources = 0;
    int32_t mNumAgents = 0;
    PropertySet mEditorProps;
    String mChoreSceneFile;
    int32_t mRenderDelay = 0;
    LocalizeInfo mSynchronizedToLocalization;
    DependencyLoader<1> mDependencies;
    ToolProps mToolProps;
    Map<Symbol, WalkPath> mWalkPaths;

    // Run-time parts (not described); the lists own their elements.
    DCArray<Ptr<ChoreResource>> mResources;
    DCArray<Ptr<ChoreAgent>> mAgents;

private:
    friend class ChoreStream;

    // Appends with the chore's growth rule (the larger of 10 and the capacity); false when full.
    template <class T>
    static bool AppendOwned(DCArray<Ptr<T>>& list, T* element);
    void ClearAtDepth(int32_t depth);
    Chore* GetMasterCutAtDepth(int32_t depth);
    void RemoveFromCuts(const ChoreResource* resource);

    DCArray<Ptr<ChoreResource>> mCuts; // not owned
    Chore* mpBaseChore = nullptr;
    HandleBase mhOwnRecord; // the record that holds this chore
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Chore>)
{
    return "Chore";
}
template <>
MetaClassDescription* GetMetaClassDescription<Chore>();
