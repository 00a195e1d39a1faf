#pragma once

// LipSync: the first-generation lip sync of one agent (the lip-sync module's component). It listens
// to the agent's "Phoneme" and "Phoneme Override" keys (phoneme keys written by animated phoneme
// tracks), its "Phoneme Table" and its "Phoneme Enable" switch. For each phoneme table the agent
// uses it keeps a table entry that mixes the table's phoneme animations onto the agent; each key
// that arrives fades the phoneme's animation in, holds it and fades it out on the current table.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>

#include "animation/PhonemeKey.h"
#include "core/object/Periodic.h"
#include "core/object/Ptr.h"
#include "core/text/Symbol.h"
#include "language/PhonemeTableFwd.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "scene/agent/Agent.h"

class PropertySet;
class ResourceConcreteLocation;

class LipSync : public Periodic
{
public:
    class TableEntry;
    struct KeyPlayback;

    // The priority of the first phoneme started while none plays; each start adds kKeyPriorityStep.
    static constexpr int32_t kFirstKeyPriority = 11100;
    static constexpr int32_t kKeyPriorityStep = 100;

    LipSync();
    // A copy keeps the last key and the switch but no agent and no table entries: entries belong to
    // one component.
    LipSync(const LipSync& other);
    LipSync& operator=(const LipSync&) = delete;
    ~LipSync() override;

    // Gives the agent a LipSync among its node's records when its properties inherit the module's.
    static void SetupAgent(Agent* agent, const Handle<PropertySet>& moduleProps);

    void SetAgent(const Ptr<Agent>& agent);
    void ClearAgent();

    void OnPhonemeKeyChanged(const PhonemeKey& key);
    void OnPhonemeTableChanged(const Handle<PhonemeTable>& table);
    void OnPhonemeEnableChanged(bool enable);

    void Update() override;

    Ptr<Agent> mAgent;
    TableEntry* mCurrentTable = nullptr;
    // By the table's resource name; the entries are owned here.
    std::map<Symbol, std::unique_ptr<TableEntry>> mTableEntries;
    int32_t mNextKeyPriority = kFirstKeyPriority;
    PhonemeKey mCurrentKey;
    bool mbPhonemeEnable = true;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LipSync>)
{
    return "LipSync";
}
template <>
MetaClassDescription* GetMetaClassDescription<LipSync>();

// Writes the module's six keys with their defaults as "module_lipsync.prop" into the location.
bool RegisterLipSyncModule(const Ptr<ResourceConcreteLocation>& location);
