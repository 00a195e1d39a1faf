// The script functions of event banks, requested under the owner "Script" until a script unloads
// them, and of event names kept in property sets. None raises a Lua error.

#include "chore/functions/SoundBankScriptFunctions.h"

#include "meta/MetaClassDescription.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"
#include "sound/SoundEventName.h"
#include "sound/SoundSystem.h"

#include "lua.hpp"

namespace
{
Symbol ScriptBankOwner()
{
    return Symbol("Script");
}

// The bank named by the first argument's text.
Symbol BankArgument(lua_State* L)
{
    const Symbol bank(LuaTextArgument(L, 1));
    lua_settop(L, 0);
    return bank;
}

int luaSoundLoadEventBank(lua_State* L)
{
    SoundSystem::LoadEventBank(SoundSystem::Get(), BankArgument(L), ScriptBankOwner());
    return 0;
}

int luaSoundUnloadEventBank(lua_State* L)
{
    SoundSystem::UnloadEventBank(SoundSystem::Get(), BankArgument(L), ScriptBankOwner());
    return 0;
}

// The message queues keep no statistics to show.
int luaSoundDebugDumpMessageQueueStatistics(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

// The GUID of the sound event name under the key (searching parents); empty when the set, the key
// or such a value is missing.
Symbol EventGuidOfProperty(const Handle<PropertySet>& set, const String& keyText)
{
    PropertySet* properties = set.GetObject();
    if (properties == nullptr)
        return Symbol();
    const Symbol key(keyText);
    if (!properties->ExistKey(key, true))
        return Symbol();
    const MetaClassDescription* type = properties->GetKeyMetaClassDescription(key);
    if (type == nullptr || !type->IsDerivedFrom(GetMetaClassDescription<SoundEventNameBase>()))
        return Symbol();
    const auto* name = static_cast<const SoundEventNameBase*>(properties->GetKeyValuePtr(key, true));
    return name != nullptr ? name->mEventGuid : Symbol();
}

int luaSoundGetGuidFromProperty(lua_State* L)
{
    Handle<PropertySet> set;
    GetHandleFromLua(set, L, 1);
    const String keyText = LuaTextArgument(L, 2);
    const Symbol guid = EventGuidOfProperty(set, keyText);
    lua_settop(L, 0);
    if (guid == Symbol())
        lua_pushnil(L);
    else
        PushSymbol(L, guid);
    return 1;
}

const ScriptFunctionEntry kSoundBankScriptEntries[] = {
    {"SoundGetGuidFromProperty", &luaSoundGetGuidFromProperty},
    {"SoundUnloadEventBank", &luaSoundUnloadEventBank},
    {"SoundLoadEventBank", &luaSoundLoadEventBank},
    {"SoundDebugDumpMessageQueueStatistics", &luaSoundDebugDumpMessageQueueStatistics},
};

const ScriptFunctionCategory kSoundBankScriptFunctions = {
    9, nullptr, kSoundBankScriptEntries,
    static_cast<int32_t>(sizeof(kSoundBankScriptEntries) / sizeof(kSoundBankScriptEntries[0]))};
} // namespace

bool ContributeSoundBankScriptFunctions()
{
    AddScriptFunctionContribution(kSoundBankScriptFunctions);
    return true;
}

void RemoveSoundBankScriptFunctions()
{
    RemoveScriptFunctionContribution(kSoundBankScriptFunctions);
}
