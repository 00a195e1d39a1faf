// libFuzzer target of script file loading: every input is loaded as the file "fuzz.lua" (plain text,
// precompiled chunk, or either enciphered, told by its first four bytes) into the booted script
// state; loaded chunks are not run. With SCRIPT_LOAD_FUZZ_SEEDS=<folder> set, seeds are first
// written there: a text, a precompiled chunk of this build, both enciphered with the engine's
// cipher, and a chunk made for other numbers.

#include "FuzzSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "lua.hpp"
#include "script/host/ScriptManager.h"
#include "script/ScriptStartUp.h"
#include "streams/Blowfish.h"
#include "streams/MemoryStreams.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
const Symbol kFileName("fuzz.lua");

// Holds one file: the current input.
class InputLocation : public ResourceConcreteLocation
{
public:
    InputLocation() : ResourceConcreteLocation(Symbol("fuzz input")) {}
    ResourceAddress GetAddress() override { return ResourceAddress(Symbol("fuzz input"), ResourceAddress::eScheme_Memory); }
    bool HasResource(const Symbol& name) override { return name == kFileName; }
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode, ResourceDisposition) override
    {
        return name == kFileName ? CreateNamedBufferStream(kFileName, mBytes.data(), mBytes.size()) : nullptr;
    }
    std::vector<uint8_t> mBytes;
};

InputLocation* gLocation = nullptr;

std::vector<uint8_t> Dump(const char* source)
{
    std::vector<uint8_t> bytes;
    lua_State* L = luaL_newstate();
    if (luaL_loadstring(L, source) == LUA_OK)
        lua_dump(L,
                 [](lua_State*, const void* p, size_t size, void* out) {
                     auto* bytes = static_cast<std::vector<uint8_t>*>(out);
                     bytes->insert(bytes->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
                     return 0;
                 },
                 &bytes);
    lua_close(L);
    return bytes;
}

std::vector<uint8_t> Encipher(const char* signature, std::vector<uint8_t> body)
{
    Blowfish::GetGlobal()->EncryptBuffer(body.data(), static_cast<uint32_t>(body.size() & ~size_t(7)));
    std::vector<uint8_t> file(signature, signature + 4);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void WriteSeeds(const char* folder)
{
    const char source[] = "local t = {1, 2, x = 'y'} function f(...) return select('#', ...) end return t";
    const std::vector<uint8_t> text(source, source + sizeof(source) - 1);
    const std::vector<uint8_t> chunk = Dump(source);
    std::vector<uint8_t> doubled = chunk;
    if (doubled.size() > 10)
        doubled[10] = 8;
    const std::vector<uint8_t> seeds[] = {
        text,
        chunk,
        Encipher("\x1bLEo", text),
        Encipher("\x1bLEn", std::vector<uint8_t>(chunk.begin() + 4, chunk.end())),
        doubled,
        std::vector<uint8_t>{'x', ' ', '=', ' ', '=', '\n'},
    };
    int index = 0;
    for (const std::vector<uint8_t>& seed : seeds)
        WriteSeedBytes(folder, index++, ".lua", seed);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToScript(), "start-up table");
    Blowfish::GetGlobal()->SetKey(Blowfish::kDefaultLegacyKey);
    BootScripting(false, false);
    RequireFuzzSetUp(GetLuaState() != nullptr, "script state");
    gLocation = new InputLocation;
    if (const char* folder = std::getenv("SCRIPT_LOAD_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gLocation->mBytes.assign(data, data + size);
    lua_State* L = GetLuaState();
    LoadScriptFile(L, "fuzz.lua");
    lua_settop(L, 0);
    return 0;
}
