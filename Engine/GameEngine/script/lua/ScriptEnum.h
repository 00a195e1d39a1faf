#pragma once

// A script enumeration value held as its text. Scripts see it as that text (class flag 0x200), and
// animated tracks of it switch from one text to the next at the middle of a segment.

#include "core/text/String.h"
#include "meta/MetaFwd.h"

#include <cstdint>

struct ScriptEnum
{
    String mCurValue;

    friend bool operator==(const ScriptEnum& a, const ScriptEnum& b) { return a.mCurValue == b.mCurValue; }
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ScriptEnum>)
{
    return "ScriptEnum";
}
template <>
MetaClassDescription* GetMetaClassDescription<ScriptEnum>();

class MetaMemberDescription;

// The comparison and text forms of a script enumeration: the value is its text, alone. They serve
// ScriptEnum and the enumeration types scripts describe at run time, whose objects are that text.
int32_t ScriptEnumEquivalence(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);
int32_t ScriptEnumToString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);
int32_t ScriptEnumFromString(void* pObj, MetaClassDescription*, MetaMemberDescription*, void* pUserData);

// Operations that a layer above adds to every script enumeration described from then on, after the
// text operations (the mixing layer's mixer and computed value); null or 0 rows: none.
struct ScriptEnumOperationRow
{
    int32_t mId;
    MetaOperation mpFunction;
};
void SetScriptEnumExtraOperations(const ScriptEnumOperationRow* pRows, int32_t count);
