#include "dialog/LegacyDialogScriptResults.h"

#include "language/TextAnnotations.h"
#include "language/functions/LanguageScriptFunctions.h"
#include "lua.hpp"
#include "playback/PlaybackController.h"
#include "script/lua/LuaValueConversion.h"

void PushLegacyDialogText(lua_State* L, const String& text)
{
    lua_pushlstring(L, text.c_str(), text.length());
}

void PushLegacyDialogDisplayText(lua_State* L, String text)
{
    if (StripDirectorsCommentsByPreference())
        StripTextAnnotations(text);
    PushLegacyDialogText(L, text);
}

void PushLegacyDialogController(lua_State* L, const Ptr<PlaybackController>& controller)
{
    if (controller != nullptr)
        ToLua(L, controller.Get(), GetMetaClassDescription<PlaybackController>());
    else
        lua_pushnil(L);
}
