#include "dialog/DialogBase.h"

#include <new>

#include "chore/ActingPalette.h"
#include "chore/StyleGuideRef.h"
#include "dialog/DialogResource.h"
#include "dlg/DlgRuleSerialize.h"
#include "language/DialogTextHelpers.h"
#include "meta/MetaOperations.h"
#include "scene/logic/GameLogic.h"
#include "scene/logic/Rules.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

namespace
{
// A new rule of an element carries this flag besides what every new rule has.
constexpr uint32_t kDialogRuleFlag = 0x4;
// Bit of the stream's flags that marks data that had to be completed while it was read.
constexpr uint32_t kStreamFlag_Changed = 0x1;
const String kNoDialogElementName;
} // namespace

DialogBase::DialogBase(DialogResource* pOwner, int32_t kind) : mDialogElemType(kind), mpResource(pOwner) {}

DialogBase::DialogBase(const DialogBase& other)
    : mDialogElemType(other.mDialogElemType), mDependentVisBranch(other.mDependentVisBranch),
      mbHasStyleGuides(other.mbHasStyleGuides), mUID(other.mUID), mParentUID(other.mParentUID),
      mpResource(other.mpResource), mDescriptiveName(other.mDescriptiveName), mFlags(other.mFlags),
      mTaskID(other.mTaskID), mhBackgroundChore(other.mhBackgroundChore)
{
    if (other.mpRule != nullptr)
    {
        mpRule = new (std::nothrow) Rule(*other.mpRule);
        if (mpRule == nullptr)
            mFlags.Clear(kFlag_HasRule);
    }
    if (other.mpStyleGuides != nullptr)
        mpStyleGuides = new (std::nothrow) DCArray<StyleGuideRef>(*other.mpStyleGuides);
}

DialogBase::~DialogBase()
{
    delete mpRule;
    delete mpStyleGuides;
}

void DialogBase::CollectLangIDs(DArray<int>&, bool, bool) {}

void DialogBase::CountLangIDs(DialogLangIDCounts&, bool, bool) {}

const String& DialogBase::GetName(bool)
{
    return kNoDialogElementName;
}

Rule* DialogBase::GetRule()
{
    if (mpRule == nullptr)
    {
        mpRule = new (std::nothrow) Rule();
        if (mpRule == nullptr)
            return nullptr;
        mpRule->mFlags.Set(kDialogRuleFlag);
        mpRule->SetGameLogicProps(GetGameLogicProps());
    }
    mFlags.Set(kFlag_HasRule);
    return mpRule;
}

void DialogBase::DeleteRule()
{
    delete mpRule;
    mpRule = nullptr;
    mFlags.Clear(kFlag_HasRule);
}

void DialogBase::UpdateRuleName()
{
    if (mpRule == nullptr)
        return;
    if (mpRule->IsEmpty())
    {
        mpRule->mName = String();
        return;
    }
    String name = GetResourceName();
    name += ":";
    name += GetName(true);
    mpRule->mName = name;
}

bool DialogBase::Move(bool up)
{
    if (DialogBase* parent = FindParent())
        return parent->MoveChild(GetID(), up);
    return mpResource != nullptr && mpResource->MoveTopLevelElement(mUID, up);
}

DialogBase* DialogBase::FindParent() const
{
    if (mParentUID == 0 || mpResource == nullptr)
        return nullptr;
    return mpResource->FindElementByUID(mParentUID);
}

void DialogBase::CopyBase(const DialogBase& other)
{
    if (mpResource == nullptr)
        mpResource = other.mpResource;
    mDialogElemType = other.mDialogElemType;
    if (other.mFlags.Test(kFlag_HasRule) && other.mpRule != nullptr)
    {
        if (Rule* rule = GetRule())
            *rule = *other.mpRule;
    }
    mhBackgroundChore = other.mhBackgroundChore;
    mDependentVisBranch = other.mDependentVisBranch;
}

const String& DialogBase::GetResourceName() const
{
    return mpResource != nullptr ? mpResource->mResourceName : kNoDialogElementName;
}

int32_t DialogBase::SerializeBase(MetaStream& stream)
{
    // An empty rule is never stored.
    if (mFlags.Test(kFlag_HasRule) && (mpRule == nullptr || mpRule->IsEmpty()))
        DeleteRule();
    if (stream.IsWrite())
        mbHasStyleGuides = mpStyleGuides != nullptr;
    MetaClassDescription* own = ::GetMetaClassDescription<DialogBase>();
    const int32_t members = MetaOperation_SerializeDefault(this, own, nullptr, &stream);
    if (members != eMetaOp_Succeed)
        return members;
    if (mFlags.Test(kFlag_HasRule))
    {
        Rule* rule = GetRule();
        if (rule == nullptr)
            return eMetaOp_OutOfMemory;
        const int32_t result = SerializeRule(&stream, rule);
        if (result != eMetaOp_Succeed)
            return result;
    }
    if (mbHasStyleGuides)
    {
        if (!stream.IsWrite())
        {
            delete mpStyleGuides;
            mpStyleGuides = new (std::nothrow) DCArray<StyleGuideRef>();
            if (mpStyleGuides == nullptr)
                return eMetaOp_OutOfMemory;
        }
        MetaClassDescription* guides = ::GetMetaClassDescription<DCArray<StyleGuideRef>>();
        const int32_t result = GetSerializeOperation(guides)(mpStyleGuides, guides, nullptr, &stream);
        if (result != eMetaOp_Succeed)
            return result;
    }
    if (!stream.IsWrite() && (mUID == 0 || mUID == 0xFFFFFFFFu) && !UseOnlyLocalDialogDatabase())
        stream.SetStreamFlag(kStreamFlag_Changed);
    return eMetaOp_Succeed;
}

int32_t DialogBase::SerializeBaseComplete(MetaStream& stream)
{
    MetaClassDescription* own = ::GetMetaClassDescription<DialogBase>();
    const int32_t members = MetaOperation_SerializeCompleteDefault(this, own, nullptr, &stream);
    if (members != eMetaOp_Succeed)
        return members;
    if (mFlags.Test(kFlag_HasRule) && mpRule != nullptr)
    {
        const int32_t result = SerializeRuleComplete(&stream, mpRule);
        if (result != eMetaOp_Succeed)
            return result;
    }
    if (mbHasStyleGuides && mpStyleGuides != nullptr)
    {
        MetaClassDescription* guides = ::GetMetaClassDescription<DCArray<StyleGuideRef>>();
        return GetSerializeCompleteOperation(guides)(mpStyleGuides, guides, nullptr, &stream);
    }
    return eMetaOp_Succeed;
}

bool SwapDialogKey(DArray<int>& list, int32_t index, bool up)
{
    const int32_t other = up ? index - 1 : index + 1;
    if (index < 0 || index >= list.mSize || other < 0 || other >= list.mSize)
        return false;
    const int32_t key = list[index];
    list[index] = list[other];
    list[other] = key;
    return true;
}

int32_t FindDialogKey(const DArray<int>& list, int32_t key)
{
    for (int32_t i = 0; i < list.mSize; ++i)
        if (list[i] == key)
            return i;
    return -1;
}

void EraseDialogKeyAt(DArray<int>& list, int32_t index)
{
    if (index < 0 || index >= list.mSize)
        return;
    for (int32_t i = index + 1; i < list.mSize; ++i)
        list[i - 1] = list[i];
    --list.mSize;
}

void EraseDialogKey(DArray<int>& list, int32_t key)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.mSize; ++i)
        if (list[i] != key)
            list[kept++] = list[i];
    list.mSize = kept;
}

void DialogBase::RefreshUIDName() const
{
    if (mbUIDNamed && mNamedUID == mUID)
        return;
    mUIDName = String(mUID);
    mUIDKey = Symbol(mUIDName.c_str());
    mNamedUID = mUID;
    mbUIDNamed = true;
}

const String& DialogBase::GetUIDName() const
{
    RefreshUIDName();
    return mUIDName;
}

Symbol DialogBase::GetUIDKey() const
{
    RefreshUIDName();
    return mUIDKey;
}
