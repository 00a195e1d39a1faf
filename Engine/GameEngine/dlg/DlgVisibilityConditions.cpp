#include "dlg/DlgVisibilityConditions.h"

#include <new>

#include "scene/logic/GameLogic.h"
#include "scene/logic/Rules.h"

bool DlgDownstreamVisibilityConditions::HasNodeType(int32_t kind) const
{
    return DlgNodeKindBit(kind) != 0 && mNodeTypeFlags.Test(DlgNodeKindBit(kind));
}

void DlgDownstreamVisibilityConditions::SetNodeType(int32_t kind, bool on)
{
    if (DlgNodeKindBit(kind) == 0)
        return;
    if (on)
        mNodeTypeFlags.Set(DlgNodeKindBit(kind));
    else
        mNodeTypeFlags.Clear(DlgNodeKindBit(kind));
}

DlgVisibilityConditions::DlgVisibilityConditions(const DlgVisibilityConditions& other) : WeakPointerID(other)
{
    *this = other;
}

DlgVisibilityConditions& DlgVisibilityConditions::operator=(const DlgVisibilityConditions& other)
{
    if (this == &other)
        return *this;
    DeleteVisRule();
    if (other.mFlags.Test(eHasVisRule) && other.mpVisRule != nullptr)
        mpVisRule = new (std::nothrow) Rule(*other.mpVisRule);
    mFlags = other.mFlags;
    if (mpVisRule == nullptr)
        mFlags.Clear(eHasVisRule);
    mbDiesOff = other.mbDiesOff;
    mDownstreamVisCond = other.mDownstreamVisCond;
    mScriptVisCond = other.mScriptVisCond;
    return *this;
}

DlgVisibilityConditions::~DlgVisibilityConditions()
{
    delete mpVisRule;
}

Rule* DlgVisibilityConditions::GetOrCreateVisRule()
{
    if (mpVisRule == nullptr)
    {
        mpVisRule = new (std::nothrow) Rule();
        if (mpVisRule == nullptr)
            return nullptr;
        // A visibility rule reads the game's logic values; it is not a default rule (0x2 clear)
        // and belongs to dialog data (0x4).
        mpVisRule->SetGameLogicProps(GetGameLogicProps());
        mpVisRule->mFlags.Clear(0x2);
        mpVisRule->mFlags.Set(0x4);
    }
    mFlags.Set(eHasVisRule);
    return mpVisRule;
}

void DlgVisibilityConditions::DeleteVisRule()
{
    delete mpVisRule;
    mpVisRule = nullptr;
    mFlags.Clear(eHasVisRule);
}

bool DlgVisibilityConditions::HasVisRule(bool nonEmptyOnly) const
{
    if (!mFlags.Test(eHasVisRule))
        return false;
    return !nonEmptyOnly || (mpVisRule != nullptr && !mpVisRule->IsEmpty());
}

void DlgVisibilityConditions::Merge(const DlgVisibilityConditions& other)
{
    if (other.HasVisRule(true))
    {
        delete mpVisRule;
        mpVisRule = new (std::nothrow) Rule(*other.mpVisRule);
        if (mpVisRule != nullptr)
            mFlags.Set(eHasVisRule);
        else
            mFlags.Clear(eHasVisRule);
    }
    mbDiesOff = mbDiesOff || other.mbDiesOff;
    if (!other.mScriptVisCond.empty())
        mScriptVisCond = other.mScriptVisCond;
    mDownstreamVisCond.mNodeTypeFlags.mFlags |= other.mDownstreamVisCond.mNodeTypeFlags.mFlags;
}
