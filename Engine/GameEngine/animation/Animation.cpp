#include "animation/Animation.h"

#include <new>

uint8_t* AllocateAnimationStorage(int64_t bytes)
{
    if (bytes <= 0)
        return nullptr;
    const int64_t rounded = (bytes + 31) & ~int64_t{31};
    return static_cast<uint8_t*>(::operator new (static_cast<size_t>(rounded), std::align_val_t{32}, std::nothrow));
}

void FreeAnimationStorage(uint8_t* pStorage)
{
    if (pStorage)
        ::operator delete (pStorage, std::align_val_t{32});
}

Animation::Animation(const Animation& other)
{
    ReleaseValues();
    auto& source = const_cast<Animation&>(other);
    mName = source.mName;
    mLength = source.mLength;
    mValues = source.mValues;
    source.mValues.Truncate(0);
    mpValueBlock = source.mpValueBlock;
    mValueBlockSize = source.mValueBlockSize;
    mpKeyBuffer = source.mpKeyBuffer;
    source.mpValueBlock = nullptr;
    source.mValueBlockSize = 0;
    source.mpKeyBuffer = nullptr;
}

Animation::~Animation()
{
    ReleaseValues();
    mpHandleObjectInfo = nullptr;
}

bool Animation::LiesInBlock(const AnimationValueInterfaceBase* value) const
{
    const auto* at = reinterpret_cast<const uint8_t*>(value);
    return mpValueBlock != nullptr && at >= mpValueBlock && at < mpValueBlock + mValueBlockSize;
}

void Animation::Dispose(AnimationValueInterfaceBase* value) const
{
    if (value == nullptr || value->mFlags.Test(eAnimValue_NotOwned))
        return;
    if (LiesInBlock(value))
        value->~AnimationValueInterfaceBase();
    else
        delete value;
}

void Animation::ReleaseValues()
{
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = mValues[i].Get();
        mValues[i] = nullptr;
        Dispose(value);
    }
    mValues.Truncate(0);
    FreeAnimationStorage(mpValueBlock);
    FreeAnimationStorage(mpKeyBuffer);
    mpValueBlock = nullptr;
    mpKeyBuffer = nullptr;
    mValueBlockSize = 0;
    mLength = 0.0f;
}

void Animation::RemoveValue(Ptr<AnimationValueInterfaceBase>& value)
{
    AnimationValueInterfaceBase* target = value.Get();
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
    {
        if (mValues[i].Get() != target)
            continue;
        mValues.RemoveElement(i);
        value = nullptr;
        Dispose(target);
        return;
    }
}

AnimationValueInterfaceBase* Animation::FindValue(const Symbol& name, MetaClassDescription* pType, int32_t kind,
                                                  int32_t flagMask) const
{
    const uint32_t mask = static_cast<uint32_t>(flagMask);
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = mValues[i].Get();
        if (value == nullptr)
            continue;
        if (pType != nullptr && pType != value->GetValueClassDescription())
            continue;
        if (kind != 0 && kind != static_cast<int8_t>(value->GetValueKind()))
            continue;
        if ((value->mFlags.mFlags & mask) != mask || value->mName != name)
            continue;
        return value;
    }
    return nullptr;
}

bool Animation::HasAdditiveValues()
{
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
    {
        AnimationValueInterfaceBase* value = mValues[i].Get();
        if (value == nullptr)
            continue;
        if (value->mFlags.Test(eAnimValue_NeedsRefresh))
            value->Refresh();
        if (value->mFlags.Test(eAnimValue_Additive))
            return true;
    }
    return false;
}

bool Animation::IsConstant() const
{
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
        if (mValues[i].Get() != nullptr && !mValues[i]->IsConstant())
            return false;
    return true;
}

bool Animation::IsEmpty() const
{
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
        if (mValues[i].Get() != nullptr && !mValues[i]->IsEmpty())
            return false;
    return true;
}

bool Animation::HasValueOfKind(int32_t kind) const
{
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
        if (mValues[i].Get() != nullptr && static_cast<int8_t>(mValues[i]->GetValueKind()) == kind)
            return true;
    return false;
}

bool Animation::HasValueWithFlags(int32_t mask) const
{
    const uint32_t bits = static_cast<uint32_t>(mask);
    for (int32_t i = 0; i < mValues.GetSize(); ++i)
        if (mValues[i].Get() != nullptr && (mValues[i]->mFlags.mFlags & bits) == bits)
            return true;
    return false;
}

void Animation::CopyFrom(const Animation& source)
{
    if (this == &source)
        return;
    ReleaseValues();
    mVersion = source.mVersion;
    mFlags = source.mFlags;
    mName = source.mName;
    mLength = source.mLength;
    mAdditiveMask = source.mAdditiveMask;
    mToolProps = source.mToolProps;
    for (int32_t i = 0; i < source.mValues.GetSize(); ++i)
    {
        const AnimationValueInterfaceBase* value = source.mValues[i].Get();
        AnimationValueInterfaceBase* copy = value != nullptr ? value->Clone() : nullptr;
        if (copy == nullptr)
            continue;
        copy->mFlags.mFlags &= ~static_cast<uint32_t>(eAnimValue_NotOwned);
        if (!mValues.Push(Ptr<AnimationValueInterfaceBase>(copy)))
        {
            delete copy;
            return;
        }
    }
}

void Animation::AdoptStorage(uint8_t* pValueBlock, int64_t blockSize, uint8_t* pKeyBuffer)
{
    FreeAnimationStorage(mpValueBlock);
    FreeAnimationStorage(mpKeyBuffer);
    mpValueBlock = pValueBlock;
    mValueBlockSize = pValueBlock != nullptr ? blockSize : 0;
    mpKeyBuffer = pKeyBuffer;
}

MetaClassDescription* Animation::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<Animation>();
}
