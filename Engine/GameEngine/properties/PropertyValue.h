#pragma once

// A value of a type known only at run time: its description and the object. Objects of at most
// 40 bytes live inside the value; larger ones in a heap block of exactly their class size. The
// object is made, copied and destroyed only through the description's object functions.

#include <cstddef>
#include <cstdint>

class MetaClassDescription;
class PropertySet;

class PropertyValue
{
public:
    static constexpr size_t kInlineBytes = 40;

    PropertyValue() noexcept = default;
    PropertyValue(const PropertyValue& other);
    PropertyValue& operator=(const PropertyValue& other);
    ~PropertyValue() { Clear(); }

    // Destroys the held object; the value becomes empty.
    void Clear();
    // Replaces the value by a copy of *pValue of type pType, or by a default object of that type
    // when pValue is null (a null type empties the value). False, with the value empty, when the
    // heap block of a large type cannot be had.
    bool SetType(const void* pValue, MetaClassDescription* pType);

    MetaClassDescription* GetType() const { return reinterpret_cast<MetaClassDescription*>(mTypeBits & ~kHeapBit); }
    bool IsEmpty() const { return mTypeBits == 0; }
    // The object's address: the inline storage, the heap block, or null for an empty value.
    void* GetValuePtr() const
    {
        if ((mTypeBits & kHeapBit) != 0)
            return mpHeap;
        return mTypeBits != 0 ? const_cast<unsigned char*>(mStorage) : nullptr;
    }
    // The held object as a property set (the set's own type, or two descriptions both marked as
    // script enums, flag 0x200), else null.
    PropertySet* GetPropertySet() const;
    // Whether a value of this type is held as a property set (the rule of GetPropertySet).
    static bool IsPropertySetType(const MetaClassDescription* pType);

    static bool IsInline(const MetaClassDescription* pType);

private:
    // Whether the held object may own the memory at pValue (so a copy must be staged first).
    bool MayOwn(const void* pValue) const;

    // Set to the type, or by whether the object is on the heap: a read of the value never looks
    // at the type's size.
    void SetTypeBits(MetaClassDescription* pType, bool onHeap)
    {
        mTypeBits = reinterpret_cast<uintptr_t>(pType) | (onHeap ? kHeapBit : 0);
    }

    // The type's address, its lowest bit (never set in a description's address) set when the
    // object is in a heap block; 0 for an empty value.
    static constexpr uintptr_t kHeapBit = 1;
    uintptr_t mTypeBits = 0;
    union
    {
        alignas(8) unsigned char mStorage[kInlineBytes];
        void* mpHeap;
    };
};
