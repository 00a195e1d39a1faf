#pragma once

// What every enum wrapper's description shares. An enum wrapper is a 4-byte class holding `mVal`
// (derived from the empty EnumBase); its description has class flags 0x8008, the members "mVal"
// (int32, flag 0x40, carrying the value names) and "Baseclass_EnumBase" (flag 0x10, at the position
// of mVal), and the operations eMetaOpId_ConvertFrom, eMetaOpId_FromString, eMetaOpId_ToString and
// eMetaOpId_Equivalence below, in that order.
//
// The value names hang on the first member, pushed at the head, so the list runs from the last
// declared name to the first; both text lookups walk it in that order (of two names with one value
// the one declared last is the text of that value).

#include <cstddef>
#include <cstdint>

#include "meta/MetaClassDescription.h"
#include "meta/TextAlignmentTypes.h"

struct EnumValueName
{
    const char* mpName;
    int32_t mValue;
};

namespace EnumWrapperSupport
{
// eMetaOpId_ConvertFrom: an int32 source is stored as it is (no check against the names); any other
// source goes to the conversion default.
MetaOperationFn ConvertFrom;
// eMetaOpId_FromString: the value of the first name equal to the text (same length, same bytes); 0
// and the value unchanged when no name matches, with nothing logged (both failures also drop the
// console's pending level and category).
MetaOperationFn FromString;
// eMetaOpId_ToString: the first name whose value equals mVal replaces the text; 0 and the text
// unchanged when none.
MetaOperationFn ToString;
// eMetaOpId_Equivalence: equal when the two values are equal.
MetaOperationFn Equivalence;

// New allocates 4 bytes holding 0, Delete frees them, Construct and Destroy do nothing,
// CopyConstruct copies the 4 bytes.
extern const MetaObjectFunctions kObjectFunctions;

// Pushes `count` value records (the caller's statics) at the head of the member's value list.
void AddValueNames(MetaMemberDescription& member, MetaEnumDescription* pRecords, const EnumValueName* pNames,
                   size_t count);

// The caller's static records of one wrapper description.
struct Records
{
    MetaMemberDescription mValue;
    MetaMemberDescription mBase;
    MetaOperationDescription mOperations[4];
};

// Fills the description of a wrapper named `pName` whose value sits at `valueOffset` and whose
// EnumBase part sits at `baseOffset`.
void Describe(MetaClassDescription* pDescription, const char* pName, int32_t classSize, int64_t valueOffset,
              int64_t baseOffset, Records& records, MetaEnumDescription* pValueRecords, const EnumValueName* pNames,
              size_t count);
} // namespace EnumWrapperSupport

// Fills the description of the wrapper type W from its value names (the records are statics of
// this instantiation, one set per wrapper type).
template <class W, size_t N>
void DescribeEnumWrapper(MetaClassDescription* pDescription, const char* pName, const EnumValueName (&names)[N])
{
    static EnumWrapperSupport::Records sRecords;
    static MetaEnumDescription sValues[N];
    W probe{};
    const char* start = reinterpret_cast<const char*>(&probe);
    EnumWrapperSupport::Describe(
        pDescription, pName, static_cast<int32_t>(sizeof(W)), reinterpret_cast<const char*>(&probe.mVal) - start,
        reinterpret_cast<const char*>(static_cast<EnumBase*>(&probe)) - start, sRecords, sValues, names, N);
}
