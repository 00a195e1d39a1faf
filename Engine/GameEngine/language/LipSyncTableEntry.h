#pragma once

// What a LipSync keeps for one phoneme table: the table's phoneme animations mixed into one
// animation applied to the agent under a master controller, and one playback record per phoneme
// being shown, each with its own controller under the master whose contribution follows the key's
// fade-in, hold and fade-out. Records are pooled per phoneme and reused. Main thread only.

#include <map>

#include "animation/Animation.h"
#include "core/object/ListNode.h"
#include "language/LipSync.h"
#include "language/PhonemeTable.h"
#include "playback/PlaybackController.h"
#include "resources/HandleLock.h"

struct LipSync::KeyPlayback : public ListNode<LipSync::KeyPlayback>
{
    using IdleMap = std::multimap<Symbol, KeyPlayback*>;

    Ptr<PlaybackController> mpController;
    // While the record runs, the idle map's node it left, so that retiring and starting again move
    // the same node back and forth instead of allocating one each time.
    IdleMap::node_type mIdleNode;
    Symbol mPhoneme;
    float mElapsed = 0.0f;
    float mFadeInTime = 0.0f;
    float mHoldTime = 0.0f;
    float mFadeOutTime = 0.0f;
    float mTargetContribution = 0.0f;
};

class LipSync::TableEntry
{
public:
    // The priority of the master and of idle records.
    static constexpr int32_t kIdlePriority = 11000;

    TableEntry() = default;
    TableEntry(const TableEntry&) = delete;
    TableEntry& operator=(const TableEntry&) = delete;
    // Kills the master and every record's controller (but those marked externally driven).
    ~TableEntry();

    // An entry with a record prepared for every phoneme that can play; null when the table does not
    // load.
    static std::unique_ptr<TableEntry> Create(const Ptr<Agent>& agent, const Handle<PhonemeTable>& table, bool enabled);
    // Applies the mixing animation to the agent under the master and plays the master.
    void AttachToAgent(Agent& agent);
    // The record that now plays the key's phoneme (an idle one when there is one), or null.
    KeyPlayback* StartKey(const PhonemeKey& key, const Ptr<Agent>& agent);
    // One frame of every running record's contribution curve; records whose curve ended retire.
    void StepKeys(float dt);
    void RetireKey(KeyPlayback* record);
    // A record whose controller drives the phoneme's animation values in the mixers; null when the
    // phoneme has nothing to play for the agent.
    KeyPlayback* CreateKeyPlayback(const Symbol& phoneme, const Ptr<Agent>& agent);
    int32_t GetActiveKeyCount() const { return mActiveKeys.GetCount(); }

    // The contribution of a record at its elapsed time (the Catmull-Rom segment of its phase).
    static float KeyContribution(const KeyPlayback& record);

    HandleLock<PhonemeTable> mhTable;
    Animation mMixAnimation;
    Ptr<PlaybackController> mpMasterController;
    KeyPlayback::IdleMap mIdleKeys;
    LinkedList<KeyPlayback> mActiveKeys;

private:
    static void FreeRecord(KeyPlayback* record);
};
