// The legacy dialog functions over the choices an instance's current branch offers, numbered from 1
// for scripts.

#include "dialog/LegacyDialogScriptFunctions.h"

#include "core/math/SaturatingConvert.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/LegacyDialogScriptResults.h"
#include "lua.hpp"
#include "render/QXTexture.h"
#include "script/ScriptFunctionCategory.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaResourceArguments.h"

namespace
{
// The instance of argument 1 and the 0-based index of the choice numbered by argument 2; the
// instance is null when it does not exist or offers no such choice.
DialogInstance* LegacyDialogChoiceArgument(lua_State* L, int32_t& index)
{
    DialogInstance* instance = DialogManager::Get().GetDialogInstance(LuaReadInt(L, 1));
    // Choices are numbered from 1; counted down in floating point, the reader's lowest stays lowest.
    index = SaturatingFloatToInt32(static_cast<double>(LuaReadInt(L, 2)) - 1.0);
    lua_settop(L, 0);
    return instance != nullptr && index >= 0 && index < instance->GetNumChoices() ? instance : nullptr;
}

int luaDialogGetNumChoices(lua_State* L)
{
    const DialogInstance* instance = DialogManager::Get().GetDialogInstance(LuaReadInt(L, 1));
    lua_settop(L, 0);
    lua_pushinteger(L, instance != nullptr ? instance->GetNumChoices() : -1);
    return 1;
}

int luaDialogSelectChoice(lua_State* L)
{
    int32_t index = 0;
    DialogInstance* instance = LegacyDialogChoiceArgument(L, index);
    if (instance != nullptr)
        instance->SelectChoice(index);
    lua_pushboolean(L, instance != nullptr ? 1 : 0);
    return 1;
}

// A text of the choice: stripped for display or as it is; empty for no such choice.
template <String (DialogInstance::*kText)(int32_t) const, bool kDisplayed>
int luaGetLegacyDialogChoiceText(lua_State* L)
{
    int32_t index = 0;
    const DialogInstance* instance = LegacyDialogChoiceArgument(L, index);
    const String text = instance != nullptr ? (instance->*kText)(index) : String();
    if (kDisplayed)
        PushLegacyDialogDisplayText(L, text);
    else
        PushLegacyDialogText(L, text);
    return 1;
}

int luaDialogGetChoiceUserdata(lua_State* L)
{
    int32_t index = 0;
    if (const DialogInstance* instance = LegacyDialogChoiceArgument(L, index))
        PushSymbol(L, instance->GetChoiceUserData(index));
    else
        lua_pushnil(L);
    return 1;
}

int luaDialogGetChoiceTexture(lua_State* L)
{
    int32_t index = 0;
    const DialogInstance* instance = LegacyDialogChoiceArgument(L, index);
    const Handle<QXTexture> texture = instance != nullptr ? instance->GetChoiceTexture(index) : Handle<QXTexture>();
    if (texture.GetObject() != nullptr)
        PushHandle(L, texture);
    else
        lua_pushnil(L);
    return 1;
}

// In the order of the list of script functions.
const ScriptFunctionEntry kLegacyDialogChoiceEntries[] = {
    {"DialogGetChoiceTexture", &luaDialogGetChoiceTexture},
    {"DialogGetChoiceUserdata", &luaDialogGetChoiceUserdata},
    {"DialogGetChoiceName", &luaGetLegacyDialogChoiceText<&DialogInstance::GetChoiceName, false>},
    {"DialogGetChoiceFirstLine", &luaGetLegacyDialogChoiceText<&DialogInstance::GetChoiceFirstLine, true>},
    {"DialogGetChoiceDispText", &luaGetLegacyDialogChoiceText<&DialogInstance::GetChoiceDisplayText, true>},
    {"DialogGetNumChoices", &luaDialogGetNumChoices},
    {"DialogSelectChoice", &luaDialogSelectChoice},
};

const ScriptFunctionCategory kLegacyDialogChoiceScriptFunctions = {
    13, nullptr, kLegacyDialogChoiceEntries,
    static_cast<int32_t>(sizeof(kLegacyDialogChoiceEntries) / sizeof(kLegacyDialogChoiceEntries[0]))};
} // namespace

const ScriptFunctionCategory& GetLegacyDialogChoiceScriptFunctions()
{
    return kLegacyDialogChoiceScriptFunctions;
}
