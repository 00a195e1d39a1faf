#pragma once

// ChoreAgent: one named scene agent's part of a chore: the indices of the chore's resources that
// belong to it, how it is attached while the chore plays, its actor binding and its enabling rule.
// Owned by its chore's agent list; its owner pointer is never stored. Main thread only.

#include <cstdint>

#include "chore/ChoreFwd.h"
#include "containers/DCArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector3.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "scene/logic/Rules.h"

// The actor an agent of a chore stands for.
struct ActorAgentBinding
{
    String mActorName;
};

class ChoreAgent
{
public:
    // mFlags bits.
    enum : uint32_t
    {
        eFlag_NoPlacementValues = 0x1,   // kind-4 and 0x400000 values are not applied
        eFlag_NonSkeletonInGroups = 0x2, // non-skeleton values pass resource-group filtering
        eFlag_ChoreAgent = 0x4,          // the chore's own agent, made even without a scene agent
    };

    // Suffixes of the names of the agent's blocking resources.
    static constexpr const char* kBlockingSuffix = " blocking";
    static constexpr const char* kPathBlockingSuffix = " path blocking";

    // How the agent is attached to another agent while the chore plays.
    struct Attachment
    {
        bool mbDoAttach = false;
        String mAttachTo;
        String mAttachToNode;
        Vector3 mAttachPos;
        Quaternion mAttachQuat;
        bool mbAttachPreserveWorldPos = true;
        bool mbLeaveAttachedWhenComplete = false;
    };

    ChoreAgent();
    ChoreAgent(const ChoreAgent& other) = default; // every member, the owner pointer included
    ChoreAgent& operator=(const ChoreAgent&) = delete;
    ~ChoreAgent() = default;

    Chore* GetChore() const { return mpChore.Get(); }
    const String& GetAgentName() const { return mAgentName; }
    int32_t GetNumResources() const { return mResources.GetSize(); }
    int32_t GetResourceIndex(int32_t position) const { return mResources[position]; }
    uint32_t GetFlags() const { return mFlags.mFlags; }

    // Appends the index unless present.
    void AddResource(int32_t index);
    // Removes every occurrence of the index and renumbers greater ones down by one.
    void RemoveResourceIndex(int32_t index);
    // Removes every occurrence of the index without renumbering.
    void RemoveResourceValue(int32_t index);
    bool HasResource(int32_t index) const;

    // The chore's first resource named like the agent (its own property resource), or null.
    ChoreResource* GetAgentResource() const;
    // Renames the agent and, when it had a name, its own, blocking and path-blocking resources.
    void SetAgentName(const String& name);
    void SetChoreAgentFlag(bool set);

    // The chore's resource named after the agent followed by " blocking" (" path blocking"), found
    // whatever its flags; created (agent resource, no values, its priority and flag, listed in
    // mResources) when missing and `create` is true; else null.
    ChoreResource* GetBlockingResource(bool create);
    ChoreResource* GetPathBlockingResource(bool create);

    Ptr<Chore> mpChore;
    String mAgentName;
    Flags mFlags;
    DCArray<int32_t> mResources;
    Attachment mAttachment;
    ActorAgentBinding mAABinding;
    Rule mAgentEnabledRule;

private:
    ChoreResource* GetSuffixedResource(const char* suffix, uint32_t flag, int32_t priority, bool create);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ChoreAgent>)
{
    return "ChoreAgent";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ChoreAgent::Attachment>)
{
    return "ChoreAgent::Attachment";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ActorAgentBinding>)
{
    return "ActorAgentBinding";
}
template <>
MetaClassDescription* GetMetaClassDescription<ChoreAgent>();
template <>
MetaClassDescription* GetMetaClassDescription<ChoreAgent::Attachment>();
template <>
MetaClassDescription* GetMetaClassDescription<ActorAgentBinding>();
