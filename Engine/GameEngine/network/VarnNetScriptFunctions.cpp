// Category 63: the script side of the audience-voting client. Every function asks for the process's
// client first; without one it pushes its failure result and does nothing else.

#include "network/VarnNetScriptFunctions.h"

#include "network/voting/VarnNet.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

#include <cstdlib>

namespace
{

int PushBool(lua_State* L, bool value)
{
    lua_settop(L, 0);
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

int PushText(lua_State* L, const String& text)
{
    lua_settop(L, 0);
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

bool IsState(IVarnNet* core, int32_t first, int32_t last)
{
    const int32_t state = core->GetState();
    return state >= first && state <= last;
}

// Host, port (its leading decimal digits, as atoi reads them) and room code. A port past the
// 16-bit range is refused rather than wrapped onto another port.
int luaVarnNetConnect(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    if (core == nullptr)
        return PushBool(L, false);
    const String host = LuaTextArgument(L, 1);
    const String portText = LuaTextArgument(L, 2);
    const String room = LuaTextArgument(L, 3);
    const long port = std::strtol(portText.c_str(), nullptr, 10);
    if (port < 0 || port > 65535)
        return PushBool(L, false);
    return PushBool(L, core->Connect(host.c_str(), static_cast<uint16_t>(port), room.c_str()));
}

int luaVarnNetIsConnected(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    return PushBool(L, core != nullptr && IsState(core, VARNNET_STATE_CONNECTED, VARNNET_STATE_VOTING));
}

int luaVarnNetDisconnect(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    return PushBool(L, core != nullptr && core->KillRoom());
}

int luaVarnNetIsVoting(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    return PushBool(L, core != nullptr && core->GetState() == VARNNET_STATE_VOTING);
}

// Every web client drops its properties of the kind (after the summary has been read).
void RemoveFromEveryWebClient(IVarnNet* core, int32_t kind)
{
    const int32_t count = core->GetWebClientCount();
    for (int32_t i = 0; i < count; ++i)
        if (IVarnNetWebClient* client = core->GetWebClient(i))
            client->RemovePropertiesOfKind(kind);
}

int luaVarnNetGetWebClientList(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    if (core == nullptr)
        return PushText(L, String());
    const bool dropCounters = LuaReadBool(L, 1);
    const String list = core->GetWebClientListJSON();
    if (dropCounters)
        RemoveFromEveryWebClient(core, VARNNET_PROP_FEEDBACK);
    return PushText(L, list);
}

int luaVarnNetGetWebClientVotingResults(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    if (core == nullptr)
        return PushText(L, String());
    const bool dropVotes = LuaReadBool(L, 1);
    const String results = core->GetVotingResultsJSON();
    if (dropVotes)
        RemoveFromEveryWebClient(core, VARNNET_PROP_VOTE);
    return PushText(L, results);
}

int luaVarnNetPostBallot(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    if (core == nullptr)
        return PushBool(L, false);
    const String text = LuaTextArgument(L, 1);
    const int32_t count = core->GetWebClientCount();
    for (int32_t i = 0; i < count; ++i)
        if (IVarnNetWebClient* client = core->GetWebClient(i))
            client->ResetCounters();
    return PushBool(L, core->PostBallotJSON(text.c_str()));
}

int luaVarnNetEndVotingSession(lua_State* L)
{
    if (IVarnNet* core = VarnNetGet())
        core->CloseVote();
    return PushBool(L, false);
}

// The result of SetPause, as a boolean.
int luaVarnNetSetPauseState(lua_State* L)
{
    IVarnNet* core = VarnNetGet();
    if (core == nullptr)
        return PushBool(L, false);
    const bool paused = LuaReadBool(L, 1);
    return PushBool(L, core->SetPause(paused));
}

int luaVarnNetPostEpisode(lua_State* L)
{
    if (IVarnNet* core = VarnNetGet())
        core->SetInEpisode(false);
    return PushBool(L, true);
}

int luaVarnNetInEpisode(lua_State* L)
{
    if (IVarnNet* core = VarnNetGet())
        core->SetInEpisode(true);
    return PushBool(L, true);
}

// In the order of the script interface's list.
const ScriptFunctionEntry kVarnNetScriptFunctionEntries[] = {
    {"VarnNetInEpisode", &luaVarnNetInEpisode},
    {"VarnNetPostEpisode", &luaVarnNetPostEpisode},
    {"VarnNetSetPauseState", &luaVarnNetSetPauseState},
    {"VarnNetEndVotingSession", &luaVarnNetEndVotingSession},
    {"VarnNetPostBallot", &luaVarnNetPostBallot},
    {"VarnNetGetWebClientVotingResults", &luaVarnNetGetWebClientVotingResults},
    {"VarnNetGetWebClientList", &luaVarnNetGetWebClientList},
    {"VarnNetIsVoting", &luaVarnNetIsVoting},
    {"VarnNetDisconnect", &luaVarnNetDisconnect},
    {"VarnNetIsConnected", &luaVarnNetIsConnected},
    {"VarnNetConnect", &luaVarnNetConnect},
};

const ScriptFunctionCategory kVarnNetScriptFunctions = {
    63, nullptr, kVarnNetScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kVarnNetScriptFunctionEntries) / sizeof(kVarnNetScriptFunctionEntries[0]))};

} // namespace

bool ContributeVarnNetScriptFunctions()
{
    return AddScriptFunctionContribution(kVarnNetScriptFunctions);
}

void RemoveVarnNetScriptFunctions()
{
    RemoveScriptFunctionContribution(kVarnNetScriptFunctions);
}
