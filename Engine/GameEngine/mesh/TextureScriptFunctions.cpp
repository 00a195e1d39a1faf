#include "mesh/TextureScriptFunctions.h"

#include "core/math/Color.h"
#include "core/math/Vector2.h"
#include "render/QXTexture.h"
#include "render/states/SamplerStateBlock.h"
#include "script/ScriptFunctionCategory.h"
#include "script/ScriptFunctionRegistration.h"
#include "script/lua/LuaArguments.h"
#include "script/lua/LuaRecords.h"
#include "script/lua/LuaResourceArguments.h"

#include "lua.hpp"

namespace
{
// The texture the argument names, stamped and loaded when needed; null when it cannot be had.
QXTexture* TextureArgument(lua_State* L, int index, Handle<QXTexture>& hTexture)
{
    GetHandleFromLua(hTexture, L, index);
    return hTexture.GetObject();
}

// The arguments are read (textures by name, positions as Vector2 tables); no collision is tested.
int luaTextureTestCollision2(lua_State* L)
{
    Handle<QXTexture> hFirst;
    Handle<QXTexture> hSecond;
    GetHandleFromLua(hFirst, L, 1);
    GetHandleFromLua(hSecond, L, 2);
    Vector2 offset;
    (void)GetVector2FromLua(L, 3, offset);
    (void)LuaReadNumber(L, 4);
    lua_settop(L, 0);
    lua_pushinteger(L, 0);
    return 1;
}

int luaTextureTestCollision(lua_State* L)
{
    Handle<QXTexture> hFirst;
    Handle<QXTexture> hSecond;
    Vector2 positions[4];
    GetHandleFromLua(hFirst, L, 1);
    (void)GetVector2FromLua(L, 2, positions[0]);
    (void)GetVector2FromLua(L, 3, positions[1]);
    GetHandleFromLua(hSecond, L, 4);
    (void)GetVector2FromLua(L, 5, positions[2]);
    (void)GetVector2FromLua(L, 6, positions[3]);
    lua_settop(L, 0);
    lua_pushinteger(L, 0);
    return 1;
}

// No texture keeps its pixels for the CPU here: every pixel reads as opaque black.
int luaTextureGetPixel(lua_State* L)
{
    lua_settop(L, 0);
    PushColor(L, Color(0.0f, 0.0f, 0.0f, 1.0f));
    return 1;
}

// Writes the switch into the filtering field of the sampler word; the renderer reads the word when
// it next binds the texture.
int luaTextureSetFiltering(lua_State* L)
{
    Handle<QXTexture> hTexture;
    QXTexture* texture = TextureArgument(L, 1, hTexture);
    const bool filtered = LuaReadBool(L, 2);
    lua_settop(L, 0);
    if (texture != nullptr)
        texture->mSamplerState.mData =
            QXSamplerStateBlock::SetField(texture->mSamplerState.mData, eSSField_Filtered, filtered ? 1u : 0u);
    return 0;
}

int luaTextureGetMipMapping(lua_State* L)
{
    Handle<QXTexture> hTexture;
    const QXTexture* texture = TextureArgument(L, 1, hTexture);
    lua_settop(L, 0);
    if (texture == nullptr)
        lua_pushnil(L);
    else
        lua_pushboolean(L, texture->mNumMipLevels > 1 ? 1 : 0);
    return 1;
}

// The names kept from other platforms, each a function of its own: they ignore their arguments.
int DropPhotoArguments(lua_State* L)
{
    lua_settop(L, 0);
    return 0;
}

int AnswerNoPhoto(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushboolean(L, 0);
    return 1;
}

int AnswerNilPhoto(lua_State* L)
{
    lua_settop(L, 0);
    lua_pushnil(L);
    return 1;
}

int luaPhoto_GetPhotoTexture(lua_State* L)
{
    return AnswerNilPhoto(L);
}

int luaPhoto_LoadPhotos(lua_State* L)
{
    return DropPhotoArguments(L);
}

int luaPhoto_SavePhotos(lua_State* L)
{
    return DropPhotoArguments(L);
}

int luaPhoto_IsPhotoReady(lua_State* L)
{
    return AnswerNoPhoto(L);
}

int luaPhoto_CapturePhoto(lua_State* L)
{
    return DropPhotoArguments(L);
}

int luaPhoto_IsSlotUsed(lua_State* L)
{
    return AnswerNoPhoto(L);
}

// In the order of the list of script functions.
const ScriptFunctionEntry kTextureScriptEntries[] = {
    {"TextureTestCollision2", &luaTextureTestCollision2},
    {"TextureTestCollision", &luaTextureTestCollision},
    {"TextureGetPixel", &luaTextureGetPixel},
    {"TextureSetFiltering", &luaTextureSetFiltering},
    {"TextureGetMipMapping", &luaTextureGetMipMapping},
    {"Photo_GetPhotoTexture", &luaPhoto_GetPhotoTexture},
    {"Photo_LoadPhotos", &luaPhoto_LoadPhotos},
    {"Photo_SavePhotos", &luaPhoto_SavePhotos},
    {"Photo_IsPhotoReady", &luaPhoto_IsPhotoReady},
    {"Photo_CapturePhoto", &luaPhoto_CapturePhoto},
    {"Photo_IsSlotUsed", &luaPhoto_IsSlotUsed},
};

const ScriptFunctionCategory kTextureScriptFunctions = {
    37, nullptr, kTextureScriptEntries,
    static_cast<int32_t>(sizeof(kTextureScriptEntries) / sizeof(kTextureScriptEntries[0]))};
} // namespace

bool ContributeTextureScriptFunctions()
{
    return AddScriptFunctionContribution(kTextureScriptFunctions);
}

void RemoveTextureScriptFunctions()
{
    RemoveScriptFunctionContribution(kTextureScriptFunctions);
}
