// Compiles the engine's built-in resource-set assembler script into a Lua chunk when the engine is
// built, so that the script host loads it at every mount instead of parsing the text again:
// LuaChunkCompile OUT.cpp writes a source that defines GetPrecompiledResourceAssembler. The chunk
// is this build's own Lua (its number configuration included), with the text's chunk name and line
// numbers, so that the loaded function is the one the text would give.

#include "resources/framer/ResourceFramer.h"

#include "lua.hpp"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

int AppendChunk(lua_State*, const void* bytes, size_t size, void* chunk)
{
    static_cast<std::string*>(chunk)->append(static_cast<const char*>(bytes), size);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: LuaChunkCompile OUT.cpp\n");
        return 2;
    }
    lua_State* L = luaL_newstate();
    if (L == nullptr)
        return 1;
    const char* text = GetResourceAssemblerScript();
    std::string chunk;
    if (luaL_loadbufferx(L, text, std::strlen(text), kResourceAssemblerChunkName, "t") != LUA_OK ||
        lua_dump(L, &AppendChunk, &chunk) != 0)
    {
        std::fprintf(stderr, "LuaChunkCompile: %s\n", lua_isstring(L, -1) ? lua_tostring(L, -1) : "cannot dump");
        lua_close(L);
        return 1;
    }
    lua_close(L);

    std::string source = "// Written by LuaChunkCompile when the engine is built: do not edit.\n"
                         "#include \"script/host/PrecompiledResourceAssembler.h\"\n\n"
                         "namespace\n{\nconst unsigned char kChunk[] = {";
    char number[16];
    for (size_t i = 0; i < chunk.size(); ++i)
    {
        std::snprintf(number, sizeof(number), "%s%u,", i % 24 == 0 ? "\n    " : "",
                      static_cast<unsigned>(static_cast<unsigned char>(chunk[i])));
        source += number;
    }
    source += "\n};\n} // namespace\n\nconst unsigned char* GetPrecompiledResourceAssembler(size_t* length)\n{\n"
              "    *length = sizeof(kChunk);\n    return kChunk;\n}\n";

    FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr)
    {
        std::fprintf(stderr, "LuaChunkCompile: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(source.data(), 1, source.size(), out) == source.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
