// The assembler chunk compiled with the engine is the assembler text's own function: this build's
// Lua compiles the text to the same bytes, and the chunk loads (as a binary chunk only) under the
// text's chunk name.

#include "resources/framer/ResourceFramer.h"
#include "script/host/PrecompiledResourceAssembler.h"

#include "lua.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

int AppendChunk(lua_State*, const void* bytes, size_t size, void* chunk)
{
    static_cast<std::string*>(chunk)->append(static_cast<const char*>(bytes), size);
    return 0;
}

TEST(PrecompiledResourceAssembler, IsTheTextCompiled)
{
    size_t length = 0;
    const unsigned char* chunk = GetPrecompiledResourceAssembler(&length);
    ASSERT_NE(chunk, nullptr);
    ASSERT_GT(length, 0u);

    const std::unique_ptr<lua_State, void (*)(lua_State*)> state(luaL_newstate(), &lua_close);
    lua_State* L = state.get();
    ASSERT_NE(L, nullptr);
    const char* text = GetResourceAssemblerScript();
    ASSERT_EQ(luaL_loadbufferx(L, text, std::strlen(text), kResourceAssemblerChunkName, "t"), LUA_OK);
    std::string compiled;
    ASSERT_EQ(lua_dump(L, &AppendChunk, &compiled), 0);
    EXPECT_EQ(compiled, std::string(reinterpret_cast<const char*>(chunk), length));
    lua_settop(L, 0);

    EXPECT_NE(luaL_loadbufferx(L, reinterpret_cast<const char*>(chunk), length, kResourceAssemblerChunkName, "t"),
              LUA_OK); // not text
    lua_settop(L, 0);
    ASSERT_EQ(luaL_loadbufferx(L, reinterpret_cast<const char*>(chunk), length, kResourceAssemblerChunkName, "b"),
              LUA_OK);
    lua_Debug info;
    ASSERT_EQ(lua_getinfo(L, ">S", &info), 1);
    EXPECT_STREQ(info.source, kResourceAssemblerChunkName);
}

} // namespace
