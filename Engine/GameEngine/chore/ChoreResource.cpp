#include "chore/ChoreResource.h"

#include <new>

#include "address/ResourceAddress.h"
#include "animation/KeyframedValue.h"
#include "chore/Chore.h"
#include "chore/ChoreKeys.h"
#include "chore/ChorePropertyAccess.h"
#include "chore/ClipResourceFilter.h"
#include "containers/ArrayCapacity.h"
#include "core/diag/Diagnostics.h"
#include "language/LanguageRes.h"
#include "language/LanguageResource.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/logic/Rules.h"
#include "sound/SoundData.h"
#include "sound/SoundEventData.h"

namespace
{
// The mPropertyFlags bit every resource's property set gets at construction.
constexpr uint32_t kResourcePropertiesFlag = 0x4;

bool HasRealRecord(const HandleBase& handle)
{
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    return record != nullptr && record != HandleObjectInfo::GetSharedEmptyRecord();
}

// A line's voice, which lines of both generations name.
bool LineHasVoice(const HandleBase& line)
{
    MetaClassDescription* type = line.GetTypeDescription();
    void* object = line.GetObject();
    if (object == nullptr)
        return true; // a line that cannot be loaded counts as audio
    if (type == GetMetaClassDescription<LanguageRes>())
        return static_cast<LanguageRes*>(object)->GetVoiceHandle(false).GetObject() != nullptr;
    return static_cast<LanguageResource*>(object)->GetVoiceHandle().GetObject() != nullptr;
}

// Whether any enabled resource of a sub-chore that is not a cut plays audio.
bool SubChoreHasAudio(const Chore& chore, int32_t depth)
{
    for (int32_t i = 0; i < chore.GetNumResources(); ++i)
    {
        const ChoreResource& resource = *chore.GetResource(i);
        if (resource.mbEnabled && !resource.mFlags.Test(ChoreResource::eFlag_Cut) && !resource.HasNoAudio(depth))
            return true;
    }
    return false;
}
} // namespace

ChoreResource::ChoreResource()
{
    mResourceProperties.mPropertyFlags.Set(kResourcePropertiesFlag);
}

ChoreResource::ChoreResource(const ChoreResource& other)
    : mpChore(other.mpChore), mVersion(other.mVersion), mResName(other.mResName), mResLength(other.mResLength),
      mPriority(other.mPriority), mFlags(other.mFlags), mResourceGroup(other.mResourceGroup), mhObject(other.mhObject),
      mBlocks(other.mBlocks), mbNoPose(other.mbNoPose), mbEmbedded(other.mbEmbedded), mbEnabled(other.mbEnabled),
      mbIsAgentResource(other.mbIsAgentResource), mbViewGraphs(other.mbViewGraphs),
      mbViewEmptyGraphs(other.mbViewEmptyGraphs), mbViewProperties(other.mbViewProperties),
      mbViewResourceGroups(other.mbViewResourceGroups), mResourceProperties(other.mResourceProperties),
      mResourceGroupInclude(other.mResourceGroupInclude), mAAStatus(other.mAAStatus)
{
    mControlAnimation.CopyFrom(other.mControlAnimation);
    // The copy releases one lock when it goes, so it takes its own.
    if (mbEmbedded && HasRealRecord(mhObject))
        mhObject.GetHandleObjectInfo()->ModifyLockCount(1);
}

ChoreResource::~ChoreResource()
{
    ReleaseObject();
}

AnimationValueInterfaceBase* ChoreResource::GetControlValue(Symbol name, int32_t findFlags) const
{
    return mControlAnimation.FindValue(name, nullptr, 0, findFlags);
}

float ChoreResource::GetFirstBlockStart() const
{
    if (mBlocks.GetSize() > 0 && mBlocks[0].mStartTime > 0.0f)
        return mBlocks[0].mStartTime;
    return 0.0f;
}

void ChoreResource::SetResourceName(Symbol name, MetaClassDescription* pType, bool nameOnly)
{
    if (!mbIsAgentResource && !mbEmbedded && !mFlags.Test(eFlag_Clip))
    {
        ReleaseObject();
        mhObject.SetObject(ResourceAddress(name), pType);
    }
    mResName = name;
    if (nameOnly)
        return;
    void* object = HasRealRecord(mhObject) ? mhObject.GetObject() : nullptr;
    if (object == nullptr)
    {
        if (mbIsAgentResource)
            return;
        mResLength = 0.0f;
        EnsureTimeAndContributionValues(nullptr, nullptr, nullptr, this);
        return;
    }
    MetaClassDescription* type = mhObject.GetTypeDescription();
    mResLength = 0.0f;
    PerformMetaOperation(object, type, nullptr, eMetaOpId_GetLength, &MetaOperation_GetLength_Default, &mResLength);
    PerformMetaOperation(object, type, nullptr, eMetaOpId_SetupChoreResource, &EnsureTimeAndContributionValues, this);
    if (type == GetMetaClassDescription<Chore>())
    {
        if (Chore* master = static_cast<Chore*>(object)->GetMasterCut())
            mResLength = master->mLength;
    }
}

void ChoreResource::SetEmbedded(Symbol name)
{
    if (!name.IsEmpty() && !mbEmbedded)
    {
        mbEmbedded = true;
        SetResourceName(name, nullptr, false);
        if (HasRealRecord(mhObject))
        {
            mhObject.GetHandleObjectInfo()->ModifyLockCount(1);
            mhObject.GetHandleObjectInfo()->SetNonPurgable(true);
        }
    }
    else if (name.IsEmpty() && mbEmbedded)
    {
        mbEmbedded = false;
        if (HasRealRecord(mhObject))
        {
            mhObject.GetHandleObjectInfo()->ModifyLockCount(-1);
            mhObject.GetHandleObjectInfo()->SetNonPurgable(false);
        }
    }
}

void ChoreResource::ReleaseObject()
{
    HandleObjectInfo* record = mhObject.GetHandleObjectInfo();
    if (mbIsAgentResource || record == nullptr)
        return;
    if (!mbEmbedded || record == HandleObjectInfo::GetSharedEmptyRecord())
    {
        mhObject.Clear();
        return;
    }
    record->ModifyLockCount(-1);
    record->SetNonPurgable(false);
    record->Unload();
    const bool listed = (record->mFlags & HandleObjectInfo::eFlag_Temporary) == 0;
    if (listed && ObjCacheMgr::Get() != nullptr)
        ObjCacheMgr::Get()->ReleaseHandle(mhObject);
    else
        mhObject.Clear();
}

void ChoreResource::ClearObjectAndBlocks()
{
    ReleaseObject();
    mBlocks.Truncate(0);
}

bool ChoreResource::HasNoAudio(int32_t depth) const
{
    MetaClassDescription* type = mhObject.GetTypeDescription();
    if (type == nullptr)
        return true;
    if (type == GetMetaClassDescription<LanguageRes>() || type == GetMetaClassDescription<LanguageResource>())
        return !LineHasVoice(mhObject);
    if (type == GetMetaClassDescription<SoundData>() || type == GetMetaClassDescription<SoundEventData>())
        return false;
    if (type != GetMetaClassDescription<Chore>())
        return true;
    if (depth + 1 >= Chore::kMaxNestingDepth)
    {
        EngineLog(LogLevel::Warning, "Chore", "The audio search stopped at depth %d\n", Chore::kMaxNestingDepth);
        return true;
    }
    Chore* chore = Handle<Chore>::HandleFromName(mResName).GetObject();
    return chore == nullptr || !SubChoreHasAudio(*chore, depth + 1);
}

bool ChoreResource::SetEmbeddedResourceChore(void* pObject, MetaClassDescription* pType, HandleObjectInfo* pRecord)
{
    if (pObject == nullptr || pType != GetMetaClassDescription<Chore>())
        return false;
    auto* chore = static_cast<Chore*>(pObject);
    chore->SetBaseChore(mpChore.Get());
    chore->SetHandleMember(pRecord);
    return true;
}

bool ChoreResource::HasEnabledRule()
{
    return mResourceProperties.ExistKey(ChoreKeys::kEnabledRule, true);
}

Rule* ChoreResource::GetEnabledRule()
{
    if (!mResourceProperties.ExistKey(ChoreKeys::kEnabledRule, true))
        mResourceProperties.SetKeyValue(ChoreKeys::kEnabledRule, Rule());
    Rule* rule = FindChoreKeyValue<Rule>(mResourceProperties, ChoreKeys::kEnabledRule, true);
    if (rule != nullptr)
        rule->mFlags.Set(Rule::eFlag_NoRuntimeProps);
    return rule;
}

PerAgentClipResourceFilter* ChoreResource::GetClipResourceFilter()
{
    if (!mFlags.Test(eFlag_Clip))
        return nullptr;
    return FindChoreKeyValue<PerAgentClipResourceFilter>(mResourceProperties, ChoreKeys::kClipResourceFilter, true);
}

KeyframedValue<float>* ChoreResource::AddControlValue(Symbol name, uint32_t kind)
{
    auto* value = new (std::nothrow) KeyframedValue<float>();
    if (value == nullptr)
        return nullptr;
    value->mName = name;
    value->SetMixFlags(kind);
    value->mFlags.Set(kChoreControlValueFlag);
    DCArray<Ptr<AnimationValueInterfaceBase>>& values = mControlAnimation.mValues;
    if (values.GetSize() == values.mCapacity &&
        !values.AddCapacity(ArrayGrowthStep(values.mCapacity, ArrayGrowth{10, 10})))
    {
        delete value;
        return nullptr;
    }
    values.Push(Ptr<AnimationValueInterfaceBase>(value));
    return value;
}

int32_t EnsureTimeAndContributionValues(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* resource = static_cast<ChoreResource*>(pUserData);
    if (resource == nullptr)
        return eMetaOp_Succeed;
    const struct
    {
        const Symbol& mName;
        uint32_t mKind;
    } kDefaults[] = {{ChoreKeys::kTime, kChoreTimeValueKind}, {ChoreKeys::kContribution, kChoreContributionValueKind}};
    for (const auto& entry : kDefaults)
    {
        if (resource->GetControlAnimation().FindValue(entry.mName, nullptr, 0, 0) != nullptr)
            continue;
        KeyframedValue<float>* value = resource->AddControlValue(entry.mName, 0);
        if (value == nullptr)
            continue;
        value->SetMixFlags(entry.mKind);
        value->mMinVal = 0.0f;
        value->mMaxVal = 1.0f;
    }
    return eMetaOp_Succeed;
}
