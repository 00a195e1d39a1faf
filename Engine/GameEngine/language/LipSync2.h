#pragma once

// LipSync2: the second-generation lip sync of one agent (the lip-sync module's second component,
// kept among the records of the agent's node). Every line that line playback hands it becomes a
// PhonemeAnimationData record that turns the line's "Phoneme" track and the agent's phoneme table
// into a phoneme chore, played under the line's lip controller. The object follows the agent's
// "Phoneme Table" and "Phoneme Enable" keys and its style-guide transition keys, cross-fades the
// playing lines from one table to the next and advances those fades once per frame.
//
// The class also carries the project settings of the second-generation lip sync and of the line
// buffers ("project_lipsync2.prop"): process-wide copies of five keys, kept current by key
// callbacks on the global preferences and read through static accessors (no object is needed).
// Main thread only.

#include <cstdint>
#include <vector>

#include "animation/Animation.h"
#include "animation/KeyframedValue.h"
#include "animation/PhonemeKey.h"
#include "containers/Map.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "language/PhonemeTableFwd.h"
#include "playback/PlaybackController.h"
#include "resources/Handle.h"
#include "scene/agent/Agent.h"

class AttachToControllerInfo;
class Chore;
class ChoreAgent;
class ChoreAgentInst;
class PropertySet;
class ResourceConcreteLocation;

class LipSync2 : public Periodic
{
public:
    class PhonemeAnimationData;

    // The priority of a phoneme chore's table controller at rest.
    static constexpr int32_t kTableControllerPriority = 11000;
    // The cross-fade between two tables when no style idle overrides it.
    static constexpr float kTableFadeTime = 0.25f;

    static bool IsLipSync2Enabled();
    static bool AreLineBuffersEnabled();
    static float GetLineBufferTimeA();
    static float GetLineBufferTimeB();
    // The start and end buffers when both lip sync 2 and line buffers are on, else 0.
    static float GetEffectiveLineBufferTimeA();
    static float GetEffectiveLineBufferTimeB();

    // One callback per key on the global preferences (none without preferences), in key order.
    static void InstallProjectCallbacks();
    static void RemoveProjectCallbacks();
    // The caches return to their values before the first callback.
    static void ResetProjectSettings();

    // The lip-sync state of one line one agent speaks: the phoneme chore of each phoneme table the
    // line meets, played under a table controller that is a child of the line's lip controller, and
    // with line buffers on the two curves tying the lip controller to the chore playing the line.
    // Copies share the controllers (counted) and deep-copy the map and the curves.
    class PhonemeAnimationData
    {
    public:
        // Binds the record to a line; the agent, line animation, chore agent instance and block start
        // are taken at the record's first line only.
        void Init(const Ptr<Agent>& agent, const Ptr<PlaybackController>& lineController,
                  const Ptr<PlaybackController>& lipController, const Handle<Animation>& lineAnimation,
                  const AttachToControllerInfo& context);
        // The ordinary cross-fade from one table's controller to the other's (made when missing).
        void SwitchTable(const Handle<PhonemeTable>& from, const Handle<PhonemeTable>& to);
        // Hands both tables' controllers to a running style transition: fades cut, contributions
        // clamped to the transition's outgoing and incoming values.
        void SwitchTableInTransition(const Handle<PhonemeTable>& from, float outgoing, const Handle<PhonemeTable>& to,
                                     float incoming);
        // One frame of a transition after a table change: fades advance, the current table only
        // rises and the previous one only falls.
        void ApplyTransitionContributions(const Handle<PhonemeTable>& previous, float outgoing,
                                          const Handle<PhonemeTable>& current, float incoming);
        // One frame outside transitions: the fades under way advance.
        void UpdateFades();
        // Settles both controllers at the end of a transition (previous at 0, current at 1).
        void FinishTransition(const Handle<PhonemeTable>& previous, const Handle<PhonemeTable>& current);
        // The table's controller playing its phoneme chore under the lip controller; null when the
        // table or the chore cannot be had.
        Ptr<PlaybackController> CreateTableController(const Handle<PhonemeTable>& table);
        // The phoneme chore of the line animation with the table, built once and kept in the object
        // cache; empty when there is nothing to build from. May map "default" to the agent.
        Handle<Chore> BuildPhonemeChore(const Handle<PhonemeTable>& table, Map<String, String>& agentNames);
        // A cached phoneme chore for this record: the lip controller takes its length and, with line
        // buffers, the sync ranges are added (once per record).
        Handle<Chore> ReusePhonemeChore(const Handle<Chore>& cached);
        // Ties the lip controller's time (0 to 1 across the range) and contribution (1 inside) to the
        // chore's time; once per record.
        void AddSyncRanges(float start, float end);
        Ptr<PlaybackController> GetController() const { return mpLipController; }
        // The lip controller stopped: controllers, curves and syncs go; the agent and animation stay.
        void Reset(PlaybackController* controller);
        // A table controller's fade ended: it rests at the base priority with its entries refreshed.
        void OnFadeDone(PlaybackController* controller);

        // The table's controller, or null.
        PlaybackController* FindTableController(const Handle<PhonemeTable>& table) const;

        Ptr<Agent> mpAgent;
        ChoreAgentInst* mpChoreAgentInst = nullptr; // not owned, not counted
        Ptr<PlaybackController> mpLineController;
        Ptr<PlaybackController> mpLipController;
        Handle<Animation> mhLineAnimation;
        // Ordered by the table's name.
        Map<Handle<PhonemeTable>, Ptr<PlaybackController>> mTableControllers;
        KeyframedValue<float> mContributionCurve;
        KeyframedValue<float> mTimeCurve;
        float mfLineStartTime = 0.0f;

    private:
        // The phoneme track's key times and keys; false without a usable "Phoneme" track.
        bool ReadPhonemeKeys(std::vector<float>& times, std::vector<PhonemeKey>& keys) const;
        // The offset that line buffers give the keys (the first key moved to 0 or later), else 0.
        static float KeyOffset(const std::vector<float>& times);
        // Where the line's sync range starts in the chore's time.
        float SyncRangeStart(float offset) const;
        void WatchFade(PlaybackController& controller);
        Chore* FillPhonemeChore(Chore& chore, PhonemeTable& table, const std::vector<float>& times,
                                const std::vector<PhonemeKey>& keys, Map<String, String>& agentNames);
    };

    LipSync2();
    // The copy joins the periodic list and copies every member, the records deeply.
    LipSync2(const LipSync2& other);
    LipSync2& operator=(const LipSync2&) = delete;
    // Detaches, resets every record (the lip controllers lose both stopped callbacks), leaves the
    // periodic list.
    ~LipSync2() override;

    // Gives the agent a LipSync2 among its node's records when its properties inherit the module's.
    static void SetupAgent(Agent* agent, const Handle<PropertySet>& moduleProps);

    void AttachAgent(const Ptr<Agent>& agent);
    void DetachAgent();
    // Starts the lip sync of one line under its lip controller.
    void PlayLine(const Handle<Animation>& lineAnimation, const Ptr<PlaybackController>& lineController,
                  const Ptr<PlaybackController>& lipController, const AttachToControllerInfo& context);
    // The controller's record, inserted default-constructed when missing.
    PhonemeAnimationData& GetPhonemeAnimationData(PlaybackController* lipController);

    void OnPhonemeTableChanged(Handle<PhonemeTable> table);
    void OnPhonemeEnableChanged(bool enable);
    void SetIncomingContribution(float value);
    void SetOutgoingContribution(float value);
    void OnTransitionChanged(String value);
    void OnLipControllerStopped(PlaybackController* controller);
    void EndTransition();

    void Update() override;

    Ptr<Agent> mpAgent;
    Handle<PhonemeTable> mhPhonemeTable;
    Handle<PhonemeTable> mhPreviousPhonemeTable;
    Handle<PropertySet> mhStyleIdleProps;
    float mfIncomingContribution = 0.0f;
    float mfOutgoingContribution = 1.0f;
    String mTransitionValue;
    bool mTransitioning = false;
    bool mbTableChangedInTransition = false;
    // One record per playing line, by the line's lip controller.
    Map<PlaybackController*, PhonemeAnimationData> mPhonemeAnimations;
    bool mbPhonemeEnable = true;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LipSync2>)
{
    return "LipSync2";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<LipSync2::PhonemeAnimationData>)
{
    return "LipSync2::PhonemeAnimationData";
}
template <>
MetaClassDescription* GetMetaClassDescription<LipSync2>();
template <>
MetaClassDescription* GetMetaClassDescription<LipSync2::PhonemeAnimationData>();

// Writes the five keys with their defaults as "project_lipsync2.prop" into the location (merged
// into an existing file, which is saved only when a key was added or changed).
bool RegisterLipSync2ProjectProps(const Ptr<ResourceConcreteLocation>& location);
