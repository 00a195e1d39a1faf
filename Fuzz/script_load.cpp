// libFuzzer target of script file loading: every input is loaded as the file "fuzz.lua" (plain text,
// precompiled chunk, or either enciphered, told by its first four bytes) into the booted script
// state, through the resource lookup by name that the engine's dofile, require and script runs use
// (a location holding the input is mapped into the root location); loaded chunks are not run. With
// SCRIPT_LOAD_FUZZ_SEEDS=<folder> set, seeds are first written there: a text, precompiled chunks of
// this build (one with nested functions, upvalues and locals), both enciphered with the engine's
// cipher, and a chunk made for other numbers. At exit the target counts how its inputs ended, so a
// run shows that they reached the loader.
// Dictionary: script_host.dict

#include "FuzzSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "address/ResourceRootLocation.h"
#include "lua.hpp"
#include "script/ScriptStartUp.h"
#include "script/host/ScriptManager.h"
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
    ResourceAddress GetAddress() override
    {
        return ResourceAddress(Symbol("fuzz input"), ResourceAddress::eScheme_Memory);
    }
    bool HasResource(const Symbol& name) override { return name == kFileName; }
    Ptr<DataStream> Open(const Symbol& name, ResourceOpenMode, ResourceDisposition) override
    {
        return name == kFileName ? CreateNamedBufferStream(kFileName, mBytes.data(), mBytes.size()) : nullptr;
    }
    std::vector<uint8_t> mBytes;
};

InputLocation* gLocation = nullptr;

// How the inputs ended, printed at exit.
struct ScriptLoadOutcomes
{
    uint64_t loaded = 0;
    uint64_t refusedChunks = 0; // by the precompiled chunk check
    uint64_t otherErrors = 0;   // syntax errors, Lua's own refusals of a chunk, files too large
    uint64_t unread = 0;        // "Couldn't read file": the loader never saw the bytes
};
ScriptLoadOutcomes gOutcomes;

void PrintScriptLoadOutcomes()
{
    std::fprintf(
        stderr, "script_load: %llu loaded, %llu refused by the chunk check, %llu other load errors, %llu not read\n",
        static_cast<unsigned long long>(gOutcomes.loaded), static_cast<unsigned long long>(gOutcomes.refusedChunks),
        static_cast<unsigned long long>(gOutcomes.otherErrors), static_cast<unsigned long long>(gOutcomes.unread));
}

std::vector<uint8_t> Dump(const char* source)
{
    std::vector<uint8_t> bytes;
    lua_State* L = luaL_newstate();
    if (luaL_loadstring(L, source) == LUA_OK)
        lua_dump(
            L,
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
    const std::vector<uint8_t> nested =
        Dump("local a, b = 1, 'two' local function g(x) local y = x + a return function() "
             "return y, b, g end end return g(3)");
    const std::vector<uint8_t> seeds[] = {
        text,
        chunk,
        nested,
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
    Ptr<ResourceLogicalLocation> root = GetRootLocation();
    RequireFuzzSetUp(root && root->AddChild(Symbol("fuzz input"), 1, Ptr<ResourceLogicalLocation>(gLocation)),
                     "input location mapped into the root");
    std::atexit(&PrintScriptLoadOutcomes);
    if (const char* folder = std::getenv("SCRIPT_LOAD_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gLocation->mBytes.assign(data, data + size);
    lua_State* L = GetLuaState();
    const int status = LoadScriptFile(L, "fuzz.lua");
    const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    if (status == LUA_OK)
        ++gOutcomes.loaded;
    else if (std::strstr(message, "Couldn't read file") != nullptr)
        ++gOutcomes.unread;
    else if (std::strstr(message, "bad precompiled chunk") != nullptr)
        ++gOutcomes.refusedChunks;
    else
        ++gOutcomes.otherErrors;
    lua_settop(L, 0);
    return 0;
}
