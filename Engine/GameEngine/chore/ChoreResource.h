#pragma once

// ChoreResource: one timed resource of a chore (an animation, a sound, a line, another chore, a
// property set...): the handle of the played object, its time blocks, the control animation that
// carries its "time" and "contribution" curves and its per-resource property keys. Owned by its
// chore's resource list; its owner pointer is never stored. Main thread only.

#include <cstdint>

#include "animation/Animation.h"
#include "chore/ChoreFwd.h"
#include "containers/DCArray.h"
#include "containers/Map.h"
#include "core/object/Flags.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaFwd.h"
#include "properties/PropertySet.h"
#include "resources/HandleBase.h"

class AnimationValueInterfaceBase;
class PerAgentClipResourceFilter;
class Rule;
template <class T>
class KeyframedValue;

// Automatic-acting status of a resource: one int32.
struct AutoActStatus
{
    int32_t m_Status = 0;
};

class ChoreResource
{
public:
    // mFlags bits.
    enum : uint32_t
    {
        eFlag_ControllerFlag10000 = 0x4,        // playback: the controller gets 0x10000 (set only)
        eFlag_Blocking = 0x10,                  // the agent's blocking resource
        eFlag_PathBlocking = 0x800,             // the agent's path-blocking resource
        eFlag_Cut = 0x1000,                     // mhObject holds an embedded chore that is a cut
        eFlag_Clip = 0x2000,                    // mhObject is supplied (the base chore or a cut)
        eFlag_MasterCut = 0x4000,               // with eFlag_Cut: the master cut
        eFlag_ControllerFlag8000000 = 0x10000,  // playback: mirrored into the controller
        eFlag_AbsoluteNodeAsRelative = 0x20000, // playback: mirrored, absolute node mixed as relative
    };

    // Priorities of the agent's blocking resources.
    static constexpr int32_t kBlockingPriority = 100000;
    static constexpr int32_t kPathBlockingPriority = 90000;
    // The version every written record carries.
    static constexpr int32_t kWrittenVersion = 2;

    // One time block in which the resource plays.
    struct Block
    {
        float mStartTime = 0.0f;
        float mEndTime = 0.0f;
        bool mbLoopingBlock = false;
        float mScale = 1.0f;
        bool mbSelected = false; // editor selection, never stored

        friend bool operator==(const Block& a, const Block& b)
        {
            return a.mStartTime == b.mStartTime && a.mEndTime == b.mEndTime && a.mbLoopingBlock == b.mbLoopingBlock &&
                   a.mScale == b.mScale && a.mbSelected == b.mbSelected;
        }
    };

    ChoreResource();
    // Copies every member, the owner pointer included. An embedded copy takes its own lock on the
    // shared record, so each copy releases exactly the lock it holds.
    ChoreResource(const ChoreResource& other);
    ChoreResource& operator=(const ChoreResource&) = delete;
    ~ChoreResource();

    void SetChore(const Ptr<Chore>& chore) { mpChore = chore; }
    Chore* GetChore() const { return mpChore.Get(); }
    void SetPriority(int32_t priority) { mPriority = priority; }
    void SetEnabled(bool enabled) { mbEnabled = enabled; }
    void SetAgentResource(bool agentResource) { mbIsAgentResource = agentResource; }
    void SetObjectHandle(const HandleBase& handle) { mhObject = handle; }
    HandleBase GetObjectHandle() const { return mhObject; }
    Animation& GetControlAnimation() { return mControlAnimation; }
    const Animation& GetControlAnimation() const { return mControlAnimation; }

    // Accessors the playback code reads.
    Symbol GetResName() const { return mResName; }
    float GetResLength() const { return mResLength; }
    int32_t GetPriority() const { return mPriority; }
    uint32_t GetFlags() const { return mFlags.mFlags; }
    bool IsEnabled() const { return mbEnabled; }
    bool IsNoPose() const { return mbNoPose; }
    bool IsEmbedded() const { return mbEmbedded; }
    bool IsAgentResource() const { return mbIsAgentResource; }
    PropertySet& GetResourceProperties() { return mResourceProperties; }

    // The control animation's value of that name (FindValue with any type and kind, flagMask as
    // given); null when absent.
    AnimationValueInterfaceBase* GetControlValue(Symbol name, int32_t findFlags) const;
    // mStartTime of the first block when there is one and it is above 0, else 0.
    float GetFirstBlockStart() const;

    // Binds mhObject by name and type (unless agent, embedded or clip), names the resource, and
    // (unless nameOnly) takes the object's length and lets its type set up the control values.
    void SetResourceName(Symbol name, MetaClassDescription* pType, bool nameOnly);
    // A non-empty name embeds the current object under that name (one lock, non-purgeable); an
    // empty name un-embeds it.
    void SetEmbedded(Symbol name);
    // Releases the played object (unlocking and unloading an embedded one).
    void ReleaseObject();
    void ClearObjectAndBlocks();
    // Whether the resource plays no audio (lines and sounds do; chores ask their resources).
    bool HasNoAudio(int32_t depth = 0) const;

    // When the object just read into mhObject is a Chore held by a cut resource: the chore's base
    // chore becomes this resource's chore and its own record `pRecord`. False (nothing changed) for
    // any other object.
    bool SetEmbeddedResourceChore(void* pObject, MetaClassDescription* pType, HandleObjectInfo* pRecord);

    // Resource property keys.
    bool HasEnabledRule();
    // Creates the key with a default rule when missing; the rule gets flag 0x40. Null when the
    // key holds another type.
    Rule* GetEnabledRule();
    // Only for clip resources: the filter of the key through parents; null otherwise.
    PerAgentClipResourceFilter* GetClipResourceFilter();

    // A new keyframed float value (no samples) named `name` with kind byte `kind` and flag 0x100000,
    // appended to the control animation; null when it cannot be made.
    KeyframedValue<float>* AddControlValue(Symbol name, uint32_t kind);

    Ptr<Chore> mpChore;
    int32_t mVersion = 0;
    Symbol mResName;
    float mResLength = 2.0f;
    int32_t mPriority = 1;
    Flags mFlags;
    String mResourceGroup;
    HandleBase mhObject;
    Animation mControlAnimation;
    DCArray<Block> mBlocks;
    bool mbNoPose = false;
    bool mbEmbedded = false;
    bool mbEnabled = true;
    bool mbIsAgentResource = false;
    bool mbViewGraphs = false;
    bool mbViewEmptyGraphs = true;
    bool mbViewProperties = false;
    bool mbViewResourceGroups = false;
    PropertySet mResourceProperties;
    Map<String, float> mResourceGroupInclude;
    AutoActStatus mAAStatus;
};

// The control-value set-up default (operation 2 of a type without its own): adds "time" (kind 1)
// and "contribution" (kind 2), range 0 to 1, each only when the control animation lacks a value of
// that name. pUserData is the ChoreResource. Answers 1.
int32_t EnsureTimeAndContributionValues(void* pObj, MetaClassDescription* pType, MetaMemberDescription* pMember,
                                        void* pUserData);

constexpr const char* MetaTypeNameOf(MetaTypeTag<ChoreResource>)
{
    return "ChoreResource";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<ChoreResource::Block>)
{
    return "ChoreResource::Block";
}
constexpr const char* MetaTypeNameOf(MetaTypeTag<AutoActStatus>)
{
    return "AutoActStatus";
}
template <>
MetaClassDescription* GetMetaClassDescription<ChoreResource>();
template <>
MetaClassDescription* GetMetaClassDescription<ChoreResource::Block>();
template <>
MetaClassDescription* GetMetaClassDescription<AutoActStatus>();
