#include "properties/PropertyValue.h"

#include <cstring>
#include <new>

#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"

static_assert(alignof(MetaClassDescription) > 1, "a description's address leaves its lowest bit for the heap mark");

bool PropertyValue::IsInline(const MetaClassDescription* pType)
{
    return pType->mClassSize <= static_cast<int32_t>(kInlineBytes);
}

PropertyValue::PropertyValue(const PropertyValue& other)
{
    SetType(other.GetValuePtr(), other.GetType());
}

PropertyValue& PropertyValue::operator=(const PropertyValue& other)
{
    if (this != &other)
        SetType(other.GetValuePtr(), other.GetType());
    return *this;
}

void PropertyValue::Clear()
{
    if (mTypeBits == 0)
        return;
    MetaClassDescription* type = GetType();
    const bool onHeap = (mTypeBits & kHeapBit) != 0;
    void* object = GetValuePtr();
    mTypeBits = 0;
    type->Destroy(object);
    if (onHeap)
        ::operator delete(object);
}

namespace
{
// A copy of the source in a heap block of its own, for sources that the old value may own.
void* CopyToHeap(const void* pValue, MetaClassDescription* pType)
{
    const size_t size = pType->mClassSize > 0 ? static_cast<size_t>(pType->mClassSize) : 1;
    void* block = ::operator new(size, std::nothrow);
    if (block != nullptr)
        pType->CopyConstruct(block, pValue);
    return block;
}

void FreeHeapCopy(void* pBlock, MetaClassDescription* pType)
{
    if (pBlock == nullptr)
        return;
    pType->Destroy(pBlock);
    ::operator delete(pBlock);
}
} // namespace

bool PropertyValue::SetType(const void* pValue, MetaClassDescription* pType)
{
    if (pType == nullptr)
    {
        Clear();
        return true;
    }
    // The source may live inside the value being replaced (its own storage, or memory the old
    // object owns, such as a container's elements or an embedded set's keys): copy it out first.
    void* staged = nullptr;
    if (pValue != nullptr && mTypeBits != 0 && MayOwn(pValue))
    {
        staged = CopyToHeap(pValue, pType);
        if (staged == nullptr)
        {
            Clear();
            return false;
        }
        pValue = staged;
    }
    Clear();
    bool stored = true;
    if (IsInline(pType))
    {
        if (pValue != nullptr)
            pType->CopyConstruct(mStorage, pValue);
        else
            pType->Construct(mStorage);
        SetTypeBits(pType, false);
    }
    else
    {
        void* block = ::operator new(static_cast<size_t>(pType->mClassSize), std::nothrow);
        if (block == nullptr)
            stored = false;
        else
        {
            if (pValue != nullptr)
                pType->CopyConstruct(block, pValue);
            else
                pType->Construct(block);
            mpHeap = block;
            SetTypeBits(pType, true);
        }
    }
    FreeHeapCopy(staged, pType);
    return stored;
}

bool PropertyValue::MayOwn(const void* pValue) const
{
    const unsigned char* address = static_cast<const unsigned char*>(pValue);
    if ((mTypeBits & kHeapBit) != 0)
        return true;
    if (address >= mStorage && address < mStorage + kInlineBytes)
        return true;
    // Objects with members (containers among them) may own memory the source lives in; plain
    // values (numbers, symbols, strings) cannot hold another value.
    return GetType()->mpFirstMember != nullptr;
}

bool PropertyValue::IsPropertySetType(const MetaClassDescription* pType)
{
    if (pType == nullptr)
        return false;
    MetaClassDescription* setType = GetMetaClassDescription<PropertySet>();
    return pType == setType || ((pType->mFlags & MetaClassDescription::eFlag_ScriptEnum) != 0 &&
                                (setType->mFlags & MetaClassDescription::eFlag_ScriptEnum) != 0);
}

PropertySet* PropertyValue::GetPropertySet() const
{
    return IsPropertySetType(GetType()) ? static_cast<PropertySet*>(GetValuePtr()) : nullptr;
}
