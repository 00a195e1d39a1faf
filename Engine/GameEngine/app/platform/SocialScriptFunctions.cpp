#include "app/platform/SocialScriptFunctions.h"

#include "app/platform/PlatformWaitStep.h"
#include "app/platform/SocialService.h"
#include "core/text/String.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/host/ScriptYield.h"
#include "script/lua/LuaArguments.h"

#include "lua.hpp"

namespace
{
// true and the token when the token is not empty, else false alone.
int PushTokenOrFalse(lua_State* L, bool answer, const String& token)
{
    lua_pushboolean(L, answer ? 1 : 0);
    if (!answer)
        return 1;
    lua_pushlstring(L, token.c_str(), token.length());
    return 2;
}

int luaFacebookGetAccessToken(lua_State* L)
{
    lua_settop(L, 0);
    VHFacebook* service = GetSocialService();
    const String token = service != nullptr ? service->GetAccessToken() : String();
    return PushTokenOrFalse(L, !token.empty(), token);
}

// The service may leave the calling thread waiting for the login; it is then resumed with what the
// service hands it. Otherwise the answer comes at once: its success and, on success, the token
// (empty when none was obtained). Outside a script thread nothing can wait, so the answer always
// comes at once.
int TakeAccessTokenRequest(lua_State* L)
{
    lua_settop(L, 0);
    VHFacebook* service = GetSocialService();
    if (service == nullptr)
    {
        lua_pushboolean(L, 0);
        return 1;
    }
    String token;
    const bool answer = service->RequestAccessToken(token, L);
    return AnswerOrWait(L, PushTokenOrFalse(L, answer, token));
}

int luaFacebookRequestAccessToken(lua_State* L)
{
    return RunScriptWaitStep(L, &TakeAccessTokenRequest);
}

int luaFacebookSetPermissions(lua_State* L)
{
    const String permissions = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (VHFacebook* service = GetSocialService())
        service->SetPermissions(permissions);
    return 0;
}

// The leading decimal number of the text; 0 when the text does not start with one or it does not
// fit in 64 bits.
int luaFacebookSetAppId(lua_State* L)
{
    const String text = LuaTextArgument(L, 1);
    lua_settop(L, 0);
    if (VHFacebook* service = GetSocialService())
        service->SetAppId(text);
    return 0;
}

int luaFacebookEnabled(lua_State* L)
{
    lua_settop(L, 0);
    VHFacebook* service = GetSocialService();
    lua_pushboolean(L, service != nullptr && service->IsEnabled() ? 1 : 0);
    return 1;
}

// In the order of the interface's list of the category.
const ScriptFunctionEntry kSocialScriptEntries[] = {
    {"FacebookGetAccessToken", &luaFacebookGetAccessToken},
    {"FacebookRequestAccessToken", &luaFacebookRequestAccessToken},
    {"FacebookSetPermissions", &luaFacebookSetPermissions},
    {"FacebookSetAppId", &luaFacebookSetAppId},
    {"FacebookEnabled", &luaFacebookEnabled},
};

const ScriptFunctionCategory kSocialScriptFunctions = {
    60, nullptr, kSocialScriptEntries,
    static_cast<int32_t>(sizeof(kSocialScriptEntries) / sizeof(kSocialScriptEntries[0]))};
} // namespace

bool AddSocialScriptFunctions()
{
    return AddScriptFunctionContribution(kSocialScriptFunctions);
}

void RemoveSocialScriptFunctions()
{
    RemoveScriptFunctionContribution(kSocialScriptFunctions);
}
