// ScriptEnumSetValues: a script names an enumeration and its value texts, and the engine describes
// a type "ScriptEnum:<name>" whose value is one String. Descriptions made here are flagged as made
// at run time: the meta layer frees them, their members, value names and operations when it shuts
// down, so they vanish at an engine restart and scripts describe them again.

#include "script/functions/EngineControlScriptFunctions.h"

#include "script/lua/LuaArguments.h"
#include "script/lua/ScriptEnum.h"

#include "core/text/String.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"

#include "lua.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t kScriptEnumClassFlags = 0x860c;
constexpr uint32_t kScriptEnumMemberFlags =
    MetaMemberDescription::eFlag_StringEnum | MetaMemberDescription::eFlag_RuntimeCreated;

bool IsRuntimeScriptEnum(const MetaClassDescription* pDescription)
{
    const uint32_t wanted = MetaClassDescription::eFlag_ScriptEnum | MetaClassDescription::eFlag_RuntimeCreated;
    return (pDescription->mFlags & wanted) == wanted;
}

// A heap copy that the meta shutdown frees with std::free.
char* CopyScriptEnumText(const char* text, size_t length)
{
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr)
    {
        std::memcpy(copy, text, length);
        copy[length] = '\0';
    }
    return copy;
}

// Frees a description that could not be completed (never inserted).
void DiscardScriptEnum(MetaClassDescription* pDescription, MetaMemberDescription* pMember)
{
    if (pMember != nullptr)
    {
        MetaEnumDescription* value = pMember->mpEnumDescriptions;
        while (value != nullptr)
        {
            MetaEnumDescription* next = value->mpNext;
            std::free(const_cast<char*>(value->mpEnumName));
            delete value;
            value = next;
        }
        delete pMember;
    }
    MetaOperationDescription* op = pDescription->mMetaOperationsList;
    while (op != nullptr)
    {
        MetaOperationDescription* next = op->mpNext;
        delete op;
        op = next;
    }
    std::free(const_cast<char*>(pDescription->mpTypeInfoName));
    delete pDescription;
}

const ScriptEnumOperationRow* sExtraOperations = nullptr;
int32_t sExtraOperationCount = 0;

bool AddScriptEnumOperation(MetaClassDescription* pDescription, const ScriptEnumOperationRow& row)
{
    auto* op = new (std::nothrow) MetaOperationDescription();
    if (op == nullptr)
        return false;
    op->id = row.mId;
    op->mpOpFn = row.mpFunction;
    pDescription->AddOperation(op);
    return true;
}

// Equivalence, ToString and FromString, then those of the layers above, each in a record of its
// own kept as long as the description.
bool RegisterScriptEnumOps(MetaClassDescription* pDescription)
{
    const ScriptEnumOperationRow kOps[] = {
        {eMetaOpId_Equivalence, &ScriptEnumEquivalence},
        {eMetaOpId_ToString, &ScriptEnumToString},
        {eMetaOpId_FromString, &ScriptEnumFromString},
    };
    for (const ScriptEnumOperationRow& row : kOps)
        if (!AddScriptEnumOperation(pDescription, row))
            return false;
    for (int32_t i = 0; i < sExtraOperationCount; ++i)
        if (!AddScriptEnumOperation(pDescription, sExtraOperations[i]))
            return false;
    return true;
}

// Builds and inserts the description; false (nothing registered) when memory ran out.
bool CreateScriptEnum(const String& typeName, lua_State* L, int firstValue, int lastValue)
{
    auto* description = new (std::nothrow) MetaClassDescription();
    if (description == nullptr)
        return false;
    description->mpTypeInfoName = CopyScriptEnumText(typeName.c_str(), typeName.length());
    auto* member = new (std::nothrow) MetaMemberDescription();
    if (description->mpTypeInfoName == nullptr || member == nullptr || !RegisterScriptEnumOps(description))
    {
        DiscardScriptEnum(description, member);
        return false;
    }
    description->Initialize(description->mpTypeInfoName);
    description->mFlags |= kScriptEnumClassFlags;
    description->mClassSize = static_cast<int32_t>(sizeof(String));
    description->mpExt = "";
    description->mpVTable = GetMetaClassDescription<String>()->mpVTable;

    member->mpName = "mCurValue";
    member->mOffset = 0;
    member->mFlags = kScriptEnumMemberFlags;
    member->mpMemberDesc = GetMetaClassDescription<String>();
    // The values stay in argument order, numbered from 0.
    MetaEnumDescription** tail = &member->mpEnumDescriptions;
    for (int index = firstValue; index <= lastValue; ++index)
    {
        String text;
        LuaReadText(L, index, text);
        auto* value = new (std::nothrow) MetaEnumDescription();
        char* name = value != nullptr ? CopyScriptEnumText(text.c_str(), text.length()) : nullptr;
        if (name == nullptr)
        {
            delete value;
            DiscardScriptEnum(description, member);
            return false;
        }
        value->mpEnumName = name;
        value->mFlags = MetaEnumDescription::eFlag_RuntimeCreated;
        value->mEnumIntValue = index - firstValue;
        *tail = value;
        tail = &value->mpNext;
    }
    description->AddMember(member);
    description->Insert();
    return true;
}
} // namespace

void SetScriptEnumExtraOperations(const ScriptEnumOperationRow* pRows, int32_t count)
{
    sExtraOperations = count > 0 ? pRows : nullptr;
    sExtraOperationCount = pRows != nullptr && count > 0 ? count : 0;
}

int CountScriptEnumTypes()
{
    const size_t total = GetMetaClassDescriptions(nullptr, 0);
    MetaClassDescription** all = new (std::nothrow) MetaClassDescription*[total + 1];
    if (all == nullptr)
        return kMaxScriptEnumTypes;
    const size_t held = GetMetaClassDescriptions(all, total + 1);
    int count = 0;
    for (size_t i = 0; i < held && i < total + 1; ++i)
        if (IsRuntimeScriptEnum(all[i]))
            ++count;
    delete[] all;
    return count;
}

int luaScriptEnumSetValues(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    const int last = lua_gettop(L);
    // The name as the registry normalises type names, and its symbol.
    MetaClassDescription probe;
    const String raw = String("ScriptEnum:") + name;
    probe.mpTypeInfoName = raw.c_str();
    const String typeName = probe.GetName();
    probe.mpTypeInfoName = nullptr;
    if (FindMetaClassDescription(Symbol(typeName.c_str())) == nullptr && CountScriptEnumTypes() < kMaxScriptEnumTypes)
        CreateScriptEnum(typeName, L, 2, last);
    lua_settop(L, 0);
    return 0;
}
