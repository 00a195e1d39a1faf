#pragma once

// BlendGraphInst: one blend graph playing on one agent. The graph controller is applied to the
// agent's animation manager with a composite animation whose every value is a mixer holding one
// contribution per entry controller, so an entry's blend weight is simply its controller's
// contribution. Every frame the instance reads its parameters from the agent's properties, finds
// the simplex of the graph's lookup geometry around them (BlendGraphWeights.cpp), and advances one
// common phase that it maps onto every entry's time line through the correspondence points
// (BlendGraphTime.cpp).
//
// The graph's manager owns its instances; an instance owns its entry instances. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "animation/Animation.h"
#include "containers/DCArray.h"
#include "core/math/Vector3.h"
#include "core/object/Ptr.h"
#include "movement/BlendGraph.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "scene/agent/Node.h"

class Agent;
class ChoreAgentInst;

// One entry of a playing graph: its controller, its own time and its points in time order.
class BlendEntryInst
{
public:
    BlendEntryInst(const BlendEntry* pEntry, Ptr<PlaybackController> controller, Ptr<ChoreAgentInst> choreAgentInst);
    ~BlendEntryInst();
    BlendEntryInst(const BlendEntryInst&) = delete;
    BlendEntryInst& operator=(const BlendEntryInst&) = delete;

    // The entry controller stopped: its locks and chore pointer record go, and the entry is emptied.
    void OnControllerStopped(PlaybackController* pController);

    const BlendEntry* mpEntry = nullptr;
    Ptr<PlaybackController> mpController;
    Ptr<ChoreAgentInst> mpChoreAgentInst;
    // The entry's own time on its time line, in seconds.
    float mfTime = 0.0f;
    DCArray<const CorrespondencePoint*> mSortedPoints;
};

class BlendGraphInst
{
public:
    // Bits of mFlags.
    enum : int32_t
    {
        eGraph_ParametersLatched = 0x1,
        eGraph_InTransition = 0x4,
        eGraph_TransitionHold = 0x8,
        eGraph_ForcedEnd = 0x10,
        eGraph_ManualSteering = 0x20,
    };
    // mKind, set by the manager.
    enum : int32_t
    {
        eKind_Start = 1,
        eKind_Loop = 2,
        eKind_Stop = 3,
    };
    // An empty weight slot (an index at or above it names no entry).
    static constexpr int32_t kNoEntry = 0xFFFE;
    static constexpr int32_t kSlotCount = 4;
    // Priority of the first entry controller; each later entry's is one lower.
    static constexpr int32_t kFirstEntryPriority = 100000;

    BlendGraphInst(Ptr<Agent> agent, Handle<BlendGraph> graph, Ptr<PlaybackController> controller);
    ~BlendGraphInst();
    BlendGraphInst(const BlendGraphInst&) = delete;
    BlendGraphInst& operator=(const BlendGraphInst&) = delete;

    // ---- Creation and teardown (BlendGraphInst.cpp) --------------------------------------------
    // Creates the entry controllers, the composite animation and the entry instances, then applies
    // the graph to the agent. A graph with an entry that plays nothing creates nothing.
    void CreateEntries();
    // The graph controller stopped: the animation leaves the agent, the entry controllers are
    // killed and the instance lets go of the graph controller.
    void OnControllerStopped(PlaybackController* pController);

    // ---- Parameters and weights (BlendGraphWeights.cpp) ----------------------------------------
    // One frame; true when a non-looping graph reached its end. False, nothing moving, for
    // inconsistent or unusable graph data.
    bool Update(float dt);
    bool UpdateLooping(float dt);
    bool UpdateNonLooping(float dt);
    Vector3 ReadParameters() const;
    void UpdateWeights(float dt, const Vector3& target, bool dampen);
    bool WeightsAreValid() const;
    void ApplyWeights(bool syncOnly);
    // Back to rest; mTime and mEaseFraction are kept.
    void Reset();
    // True when the graph can give weights: loaded, consistent counts, a geometry with simplices
    // and every entry with at least as many points as the graph.
    bool HasUsableData() const;

    // ---- Time and correspondence points (BlendGraphTime.cpp) ------------------------------------
    bool ApplyWeightsAndAdvance(float dt, bool looping, bool syncOnly);
    bool WrapTime(float& t, bool looping);
    void AdvanceEntries(float dt, float t);
    void UpdateEaseOutWindow(int32_t segment, float t);
    void SetEntryTimesFromPhase();
    void ApplyEntryTimes();
    void BlendCorrespondenceTimes();
    bool HasEaseIn(int32_t letter) const;
    bool SyncToEaseIn(int32_t letter, float fraction);
    bool IsManualSteering() const { return (mFlags & eGraph_ManualSteering) != 0; }

    // The loaded graph, or null.
    BlendGraph* GetGraph() const { return mhGraph.IsNull() ? nullptr : mhGraph.GetObject(); }
    bool IsLooping() const;

    Ptr<PlaybackController> mpController;
    Handle<BlendGraph> mhGraph;
    std::vector<std::unique_ptr<BlendEntryInst>> mEntryInsts;
    Ptr<Agent> mpAgent;
    DCArray<CorrespondencePoint> mGraphPoints;
    int32_t mSimplex = 0;
    Vector3 mPosition;
    Vector3 mVelocity;
    float mTime = 0.0f;
    Animation mAnimation;
    int32_t mFlags = 0;
    int32_t mEaseLetter = 0;
    float mEaseFraction = 0.0f;
    bool mbWeightsChanged = false;
    float mWeights[kSlotCount] = {};
    int32_t mIndices[kSlotCount] = {kNoEntry, kNoEntry, kNoEntry, kNoEntry};
    bool mbSavedWeightsChanged = false;
    float mSavedWeights[kSlotCount] = {};
    int32_t mSavedIndices[kSlotCount] = {kNoEntry, kNoEntry, kNoEntry, kNoEntry};
    int32_t mKind = 0;
    int32_t mCurrentPoint = -1;

private:
    // Entry creation steps.
    bool CreateEntry(const BlendEntry& entry, int32_t priority, bool looping);
    void RouteAnimationValues(Animation& animation, PlaybackController* entryController);
    Ptr<ChoreAgentInst> CreateChoreEntry(const BlendEntry& entry, const Ptr<PlaybackController>& entryController);
    // The graph's point j on entry k's time line.
    float EntryPointTime(const BlendEntryInst& entry, int32_t j) const;
    // The time of the last graph point (one cycle of the blended time line).
    float CycleLength() const;
    // Steps of the weight search by geometry dimension; each returns the new simplex.
    int32_t LocateOnKeys(float x, bool& located);
    int32_t LocateOnTriangles(const Vector3& p);
    int32_t LocateOnTetrahedra(const Vector3& p);
    void SaveWeights();
};

// The agent's mover, when it has one, takes the current root sample as its new reference at its
// next update.
void RequestMoverReanchor(Agent* pAgent);

// Ease-window letters (1 = A .. 7 = G) and the correspondence-point bits that open and close them.
struct BlendEaseLetterBits
{
    uint32_t mOutStart;
    uint32_t mOutEnd;
    uint32_t mInStart;
    uint32_t mInEnd;
};
inline constexpr int32_t kBlendEaseLetterCount = 7;
inline constexpr BlendEaseLetterBits kBlendEaseLetters[kBlendEaseLetterCount + 1] = {
    {0, 0, 0, 0},
    {0x10000, 0x20000, 0x100000, 0x200000},         // A
    {0x40000, 0x80000, 0x400000, 0x800000},         // B
    {0x1000000, 0x2000000, 0x10000000, 0x20000000}, // C
    {0x4000000, 0x8000000, 0x40000000, 0x80000000}, // D
    {0x100, 0x200, 0x1000, 0x2000},                 // E
    {0x400, 0x800, 0x4000, 0x8000},                 // F
    {0x10, 0x20, 0x40, 0x80},                       // G
};
// The union of the seven ease-out end bits.
inline constexpr uint32_t kBlendEaseOutEndMask = 0xA0A0A20;
// Correspondence-point bits the runtime reads besides the ease windows.
inline constexpr uint32_t kBlendPointForceEnd = 0x8;
inline constexpr uint32_t kBlendSteeringOn = 0x1;
inline constexpr uint32_t kBlendSteeringOff = 0x2;
