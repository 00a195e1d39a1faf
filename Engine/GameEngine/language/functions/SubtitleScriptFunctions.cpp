// The subtitle script functions (category 31) and the language category's line advance. Each reads
// its arguments, clears the stack, acts and pushes its results; a subtitle is named by its id, and
// an id no subtitle has gives the neutral result (the empty text, nil or 0) or no effect.

#include "language/functions/SubtitleScriptFunctions.h"

#include "language/functions/LanguageScriptFunctions.h"

#include "core/object/Callbacks.h"
#include "language/ActorAgentMapper.h"
#include "language/LanguageDB.h"
#include "language/Subtitle.h"
#include "language/TextAnnotations.h"
#include "meta/MetaClassDescription.h"
#include "scene/functions/AgentScriptArguments.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaValueConversion.h"

#include "lua.hpp"

namespace
{
// The line of a subtitle, as its text and prefix.
struct SubtitleLine
{
    bool mbFound = false;
    String mText;
    String mPrefix;
};

SubtitleLine ReadSubtitleLine(const Subtitle* subtitle)
{
    SubtitleLine line;
    if (subtitle == nullptr)
        return line;
    if (const LanguageResource* older =
            subtitle->mhLanguageResource.IsEmpty() ? nullptr : subtitle->mhLanguageResource.GetObject())
    {
        line = {true, older->mText, older->mPrefix};
        return line;
    }
    const LanguageRes* loaded = subtitle->mhLanguageRes.IsEmpty() ? nullptr : subtitle->mhLanguageRes.GetObject();
    LanguageDB* db = nullptr;
    LanguageRes* newer = loaded != nullptr ? LanguageDB::FindLanguageRes(loaded->mID, &db, true) : nullptr;
    if (newer != nullptr && db != nullptr)
        line = {true, newer->GetText(db->GetLanguageSelector()), newer->GetPrefix(db->GetLanguageSelector())};
    return line;
}

Subtitle* SubtitleArgument(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    lua_settop(L, 0);
    return Subtitle::FindByID(id);
}

void PushSubtitleText(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.length());
}

// ---- The four rings --------------------------------------------------------------------------------

template <Callbacks& (*Ring)()>
int luaSubtitleSetRing(lua_State* L)
{
    String name;
    LuaReadText(L, 1, name);
    lua_settop(L, 0);
    Callbacks& ring = Ring();
    ring.Clear();
    ring.AddLuaCallback(name);
    return 0;
}

// ---- The line --------------------------------------------------------------------------------------

int luaSubtitleGetText(lua_State* L)
{
    const bool strip = StripDirectorsCommentsByPreference();
    SubtitleLine line = ReadSubtitleLine(SubtitleArgument(L));
    if (strip)
        StripTextAnnotations(line.mText);
    PushSubtitleText(L, line.mText);
    return 1;
}

int luaSubtitleGetPrefix(lua_State* L)
{
    PushSubtitleText(L, ReadSubtitleLine(SubtitleArgument(L)).mPrefix);
    return 1;
}

int luaSubtitleGetAgentName(lua_State* L)
{
    const SubtitleLine line = ReadSubtitleLine(SubtitleArgument(L));
    PushSubtitleText(L, line.mbFound ? ActorToAgentName(line.mPrefix) : String());
    return 1;
}

int luaSubtitleGetTextComments(lua_State* L)
{
    const SubtitleLine line = ReadSubtitleLine(SubtitleArgument(L));
    DCArray<String> comments;
    ExtractDelimitedText(line.mText, comments, "[", "]");
    String joined;
    for (int32_t i = 0; i < comments.GetSize(); ++i)
    {
        if (i > 0)
            joined += ", ";
        joined += comments[i];
    }
    PushSubtitleText(L, joined);
    return 1;
}

int luaSubtitleGetLangResID(lua_State* L)
{
    const Subtitle* subtitle = SubtitleArgument(L);
    const LanguageRes* line =
        subtitle != nullptr && !subtitle->mhLanguageRes.IsEmpty() ? subtitle->mhLanguageRes.GetObject() : nullptr;
    PushSubtitleText(L, line != nullptr ? String::Format("%d", static_cast<int32_t>(line->mID)) : String());
    return 1;
}

// ---- The controller --------------------------------------------------------------------------------

int luaSubtitleGetDlgInstanceID(lua_State* L)
{
    const Subtitle* subtitle = SubtitleArgument(L);
    if (subtitle == nullptr || subtitle->mDialogInstanceID == Subtitle::kNoDialogInstance)
        lua_pushnil(L);
    else
        lua_pushinteger(L, subtitle->mDialogInstanceID);
    return 1;
}

int luaSubtitleGetController(lua_State* L)
{
    const Subtitle* subtitle = SubtitleArgument(L);
    PlaybackController* controller = subtitle != nullptr ? subtitle->mpController.Get() : nullptr;
    if (controller == nullptr)
        lua_pushnil(L);
    else
        ToLua(L, controller, GetMetaClassDescription<PlaybackController>());
    return 1;
}

template <float PlaybackController::*Field>
int luaSubtitleControllerNumber(lua_State* L)
{
    const Subtitle* subtitle = SubtitleArgument(L);
    const PlaybackController* controller = subtitle != nullptr ? subtitle->mpController.Get() : nullptr;
    lua_pushnumber(L, controller != nullptr ? controller->*Field : 0.0f);
    return 1;
}

// ---- The display agent -----------------------------------------------------------------------------

int luaSubtitleBindDisplayAgent(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    Agent* agent = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    Subtitle* subtitle = Subtitle::FindByID(id);
    if (subtitle != nullptr && agent != nullptr)
        subtitle->BindDisplayAgent(agent);
    return 0;
}

int luaSubtitleUnbindDisplayAgent(lua_State* L)
{
    const int32_t id = LuaReadInt(L, 1);
    Agent* agent = GetAgentFromLua(L, 2);
    lua_settop(L, 0);
    if (Subtitle::FindByID(id) != nullptr && agent != nullptr)
        SetSubtitleTextController(agent, nullptr);
    return 0;
}

// ---- Cutting lines short ---------------------------------------------------------------------------

int luaSubtitleAdvanceToEnd(lua_State* L)
{
    if (Subtitle* subtitle = SubtitleArgument(L))
        subtitle->RequestAdvance();
    return 0;
}

int luaAdvanceActiveSubtitles(lua_State* L)
{
    lua_settop(L, 0);
    Subtitle::AdvanceActive();
    return 0;
}

int luaLangAdvanceCurrentLine(lua_State* L)
{
    const int32_t instance = lua_gettop(L) >= 1 ? LuaReadInt(L, 1) : Subtitle::kNoDialogInstance;
    lua_settop(L, 0);
    if (instance == Subtitle::kNoDialogInstance)
        Subtitle::AdvanceActive();
    else if (Subtitle* subtitle = Subtitle::FindPlayingByDialogInstance(instance))
        subtitle->RequestAdvance();
    return 0;
}

const ScriptFunctionEntry kSubtitleScriptFunctionEntries[] = {
    {"SubtitleGetAgentName", &luaSubtitleGetAgentName},
    {"SubtitleGetLength", &luaSubtitleControllerNumber<&PlaybackController::mLength>},
    {"SubtitleGetController", &luaSubtitleGetController},
    {"SubtitleGetContribution", &luaSubtitleControllerNumber<&PlaybackController::mEffectiveContribution>},
    {"AdvanceActiveSubtitles", &luaAdvanceActiveSubtitles},
    {"SubtitleAdvanceToEnd", &luaSubtitleAdvanceToEnd},
    {"SubtitleGetDlgInstanceID", &luaSubtitleGetDlgInstanceID},
    {"SubtitleUnbindDisplayAgent", &luaSubtitleUnbindDisplayAgent},
    {"SubtitleBindDisplayAgent", &luaSubtitleBindDisplayAgent},
    {"SubtitleGetText", &luaSubtitleGetText},
    {"SubtitleGetLangResID", &luaSubtitleGetLangResID},
    {"SubtitleGetTextComments", &luaSubtitleGetTextComments},
    {"SubtitleGetPrefix", &luaSubtitleGetPrefix},
    {"SubtitleSetDestroyCallback", &luaSubtitleSetRing<&Subtitle::GetDestroyCallbacks>},
    {"SubtitleSetCreateCallback", &luaSubtitleSetRing<&Subtitle::GetCreateCallbacks>},
    {"SubtitleSetEndSequenceCallback", &luaSubtitleSetRing<&Subtitle::GetEndSequenceCallbacks>},
    {"SubtitleSetBeginSequenceCallback", &luaSubtitleSetRing<&Subtitle::GetBeginSequenceCallbacks>},
};

const ScriptFunctionCategory kSubtitleScriptFunctions = {
    31, nullptr, kSubtitleScriptFunctionEntries,
    static_cast<int32_t>(sizeof(kSubtitleScriptFunctionEntries) / sizeof(kSubtitleScriptFunctionEntries[0]))};

const ScriptFunctionEntry kLineAdvanceScriptFunctionEntries[] = {
    {"LangAdvanceCurrentLine", &luaLangAdvanceCurrentLine},
};

const ScriptFunctionCategory kLineAdvanceScriptFunctions = {25, nullptr, kLineAdvanceScriptFunctionEntries, 1};
} // namespace

void ContributeSubtitleScriptFunctions()
{
    AddScriptFunctionContribution(kSubtitleScriptFunctions);
    AddScriptFunctionContribution(kLineAdvanceScriptFunctions);
}

void RemoveSubtitleScriptFunctions()
{
    RemoveScriptFunctionContribution(kLineAdvanceScriptFunctions);
    RemoveScriptFunctionContribution(kSubtitleScriptFunctions);
}
