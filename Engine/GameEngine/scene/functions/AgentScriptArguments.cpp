#include "scene/functions/AgentScriptArguments.h"

#include <cstdint>
#include <cstring>

#include "core/text/SameText.h"
#include "scene/SceneScriptHooks.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentRegistry.h"
#include "script/host/ScriptObject.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaTextSymbols.h"

#include "lua.hpp"

namespace
{
// Agent names a script gave as text, each with the agent it found. Scripts name the same few
// agents call after call, and hashing a name and looking it up cost more than many functions' own
// work. An answer stands only while the registry's entries have not changed since it was found,
// and the text is compared whole, so a different text at a remembered address never takes it.
constexpr size_t kRememberedNameBytes = 40;
constexpr size_t kRememberedNames = 8;

struct RememberedAgentName
{
    const char* address = nullptr;
    uint64_t entryChanges = 0;
    Agent* agent = nullptr;
    uint32_t length = 0;
    char text[kRememberedNameBytes] = {};
};

constinit thread_local RememberedAgentName tRememberedNames[kRememberedNames];

// Lua's texts are at least 8-byte aligned, so the low bits of an address say little.
RememberedAgentName& SlotOfName(const char* text)
{
    const auto bits = reinterpret_cast<uintptr_t>(text);
    return tRememberedNames[((bits >> 4) ^ (bits >> 10)) % kRememberedNames];
}

[[gnu::noinline]] Agent* FindAndRememberAgent(RememberedAgentName& slot, const char* text, size_t length,
                                              uint64_t entryChanges)
{
    Agent* agent = Agent::FindAgent(SymbolOfLuaText(text, length));
    if (length <= kRememberedNameBytes)
    {
        slot.address = text;
        slot.length = static_cast<uint32_t>(length);
        std::memcpy(slot.text, text, length);
        slot.entryChanges = entryChanges;
        slot.agent = agent;
    }
    return agent;
}

Agent* FindAgentByText(const char* text, size_t length)
{
    const uint64_t entryChanges = AgentRegistry::Get().mEntryChanges;
    RememberedAgentName& slot = SlotOfName(text);
    if (slot.address == text && slot.entryChanges == entryChanges && slot.length == length &&
        SameText(slot.text, text, length))
        return slot.agent;
    return FindAndRememberAgent(slot, text, length, entryChanges);
}
} // namespace

Agent* GetAgentFromLua(lua_State* L, int index)
{
    if (lua_type(L, index) == LUA_TSTRING)
    {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return FindAgentByText(text, length);
    }
    if (LuaIsString(L, index) || IsLuaSymbol(L, index))
        return Agent::FindAgent(GetSymbolFromLua(L, index));
    if (IsScriptObjectTable(L, index))
        return GetAgentFromScriptObject(L, index);
    return nullptr;
}

void PushAgentToLua(lua_State* L, Agent* pAgent)
{
    if (!PushAgentScriptObject(L, pAgent))
        lua_pushnil(L);
}
