// The bare start that the engine's first frame is measured against (see StartFloor.h): run by
// "--start-floor", timed by BM_SampleFirstFrame_Floor in bench_engine.
#include "stock_lua/StartFloor.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>
#include <vector>

#include "lua.hpp"

namespace
{

// Initialised, so that it lies in the program's file: its pages are copied on their first write,
// as the loader copies the pages it relocates.
constexpr size_t kMaxRelocatedBytes = size_t(4) << 20;
unsigned char gRelocatedPages[kMaxRelocatedBytes] = {1};

constexpr size_t kPageBytes = 4096;

void CopyRelocatedPages(uint64_t bytes)
{
    for (size_t offset = 0; offset < bytes && offset < kMaxRelocatedBytes; offset += kPageBytes)
        reinterpret_cast<volatile unsigned char*>(gRelocatedPages)[offset] = 2;
}

struct FloorDescription
{
    uint64_t hash;
    const char* name;
    struct FloorMember* firstMember;
    struct FloorOperation* firstOperation;
    FloorDescription* next;
    unsigned char rest[kStartFloorDescriptionBytes - 40];
};
struct FloorMember
{
    const char* name;
    FloorDescription* host;
    FloorDescription* type;
    FloorMember* next;
    int64_t offset;
    unsigned char rest[kStartFloorMemberBytes - 40];
};
struct FloorOperation
{
    int64_t id;
    void* function;
    FloorOperation* next;
};
static_assert(sizeof(FloorDescription) == kStartFloorDescriptionBytes);
static_assert(sizeof(FloorMember) == kStartFloorMemberBytes);
static_assert(sizeof(FloorOperation) == kStartFloorOperationBytes);

// The engine's descriptions are statics (zero pages written on first use); so are these.
constexpr uint32_t kMaxTypes = 1u << 13;
constexpr uint32_t kMaxMembers = 1u << 15;
constexpr uint32_t kMaxOperations = 1u << 15;
FloorDescription gDescriptions[kMaxTypes];
FloorMember gMembers[kMaxMembers];
FloorOperation gOperations[kMaxOperations];
FloorDescription* gIndex[kMaxTypes * 2];

// A name like the engine's (some twenty-odd characters) in a buffer on the stack: its index in
// hexadecimal after a fixed prefix.
const char* FloorName(char (&buffer)[40], const char* prefix, uint32_t index)
{
    const size_t length = std::strlen(prefix);
    std::memcpy(buffer, prefix, length);
    for (int digit = 0; digit < 6; ++digit)
        buffer[length + digit] = "0123456789abcdef"[(index >> (4 * (5 - digit))) & 15];
    buffer[length + 6] = '\0';
    return buffer;
}

uint64_t HashName(const char* name)
{
    // FNV-1a: a cheaper hash than the engine's CRC-64, which only lowers the floor.
    uint64_t hash = 0xcbf29ce484222325ull;
    for (; *name != '\0'; ++name)
        hash = (hash ^ static_cast<unsigned char>(*name)) * 0x100000001b3ull;
    return hash;
}

void RegisterFloorTypes(uint32_t types, uint32_t members, uint32_t operations)
{
    types = types < kMaxTypes ? types : kMaxTypes;
    members = members < kMaxMembers ? members : kMaxMembers;
    operations = operations < kMaxOperations ? operations : kMaxOperations;
    if (types == 0)
        return;
    static const char kTypeName[] = "class FloorTypeDescription";
    static const char kMemberName[] = "mFloorMember";
    const uint32_t slots = kMaxTypes * 2;
    char buffer[40];
    for (uint32_t i = 0; i < types; ++i)
    {
        FloorDescription& description = gDescriptions[i];
        description.name = kTypeName;
        description.hash = HashName(FloorName(buffer, kTypeName, i));
        description.next = i > 0 ? &gDescriptions[i - 1] : nullptr;
        uint32_t slot = static_cast<uint32_t>(description.hash) & (slots - 1);
        while (gIndex[slot] != nullptr)
            slot = (slot + 1) & (slots - 1);
        gIndex[slot] = &description;
    }
    for (uint32_t i = 0; i < members; ++i)
    {
        FloorMember& member = gMembers[i];
        member.name = kMemberName;
        member.host = &gDescriptions[i % types];
        member.type = &gDescriptions[(i * 7) % types];
        member.offset = i;
        member.next = member.host->firstMember;
        member.host->firstMember = &member;
    }
    for (uint32_t i = 0; i < operations; ++i)
    {
        FloorOperation& operation = gOperations[i];
        FloorDescription& host = gDescriptions[i % types];
        operation.id = i & 15;
        operation.function = reinterpret_cast<void*>(&HashName);
        operation.next = host.firstOperation;
        host.firstOperation = &operation;
    }
}

pthread_mutex_t gMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t gWake = PTHREAD_COND_INITIALIZER;

void* WaitForever(void*)
{
    pthread_mutex_lock(&gMutex);
    for (;;)
        pthread_cond_wait(&gWake, &gMutex);
    return nullptr;
}

void StartFloorThreads(uint32_t count)
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    for (uint32_t i = 0; i < count; ++i)
    {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, &WaitForever, nullptr) == 0)
            pthread_detach(thread);
    }
    pthread_attr_destroy(&attributes);
}

int FloorFunction(lua_State*)
{
    return 0;
}

// A state as each boot of the engine's scripting makes one: the standard libraries, every script
// function registered as a global, and the sample's other engine calls stubbed as in the stock Lua
// run of the scripts.
lua_State* NewFloorState(uint32_t functions)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    char buffer[40];
    for (uint32_t i = 0; i < functions; ++i)
    {
        lua_pushcfunction(L, &FloorFunction);
        lua_setglobal(L, FloorName(buffer, "FloorScriptFunction", i));
    }
    luaL_dostring(L, "setmetatable(_G, {__index = function() return function() return {} end end})");
    return L;
}

int RunInFreshState(uint32_t functions, const char* script)
{
    lua_State* L = NewFloorState(functions);
    const int failed = luaL_dofile(L, script);
    lua_close(L);
    return failed;
}

// Kept to the end of the run, as the engine keeps its copies.
uint32_t* gColourWords = nullptr;
uint16_t* gQuadIndices = nullptr;

void WriteStaticGeometry(uint32_t colours, uint32_t quads)
{
    gColourWords = new uint32_t[colours];
    for (uint32_t i = 0; i < colours; ++i)
        gColourWords[i] = 0xFF000000u;
    gQuadIndices = new uint16_t[size_t(quads) * 6];
    for (uint32_t quad = 0; quad < quads; ++quad)
    {
        const uint16_t first = static_cast<uint16_t>(quad * 4);
        uint16_t* out = &gQuadIndices[size_t(quad) * 6];
        out[0] = first;
        out[1] = static_cast<uint16_t>(first + 1);
        out[2] = static_cast<uint16_t>(first + 2);
        out[3] = first;
        out[4] = static_cast<uint16_t>(first + 2);
        out[5] = static_cast<uint16_t>(first + 3);
    }
}

bool ReadCount(const char* text, uint64_t& out)
{
    char* end = nullptr;
    out = std::strtoull(text, &end, 10);
    return end != text && *end == '\0';
}

} // namespace

int RunStartFloor(int argc, char** argv)
{
    if (argc != 11)
        return 2;
    uint64_t values[8];
    for (int i = 0; i < 8; ++i)
    {
        if (!ReadCount(argv[3 + i], values[i]))
            return 2;
    }
    StartFloorCounts counts;
    counts.relocatedBytes = values[0];
    counts.types = static_cast<uint32_t>(values[1]);
    counts.members = static_cast<uint32_t>(values[2]);
    counts.operations = static_cast<uint32_t>(values[3]);
    counts.scriptFunctions = static_cast<uint32_t>(values[4]);
    counts.threads = static_cast<uint32_t>(values[5]);
    counts.colours = static_cast<uint32_t>(values[6]);
    counts.quads = static_cast<uint32_t>(values[7]);
    if (chdir(argv[2]) != 0)
        return 1;
    CopyRelocatedPages(counts.relocatedBytes);
    RegisterFloorTypes(counts.types, counts.members, counts.operations);
    StartFloorThreads(counts.threads);
    int failed = RunInFreshState(counts.scriptFunctions, "_resgame.lua");
    WriteStaticGeometry(counts.colours, counts.quads);
    const timespec poll{0, 16 * 1000 * 1000};
    nanosleep(&poll, nullptr);
    failed |= RunInFreshState(counts.scriptFunctions, "_project.lua");
    failed |= RunInFreshState(counts.scriptFunctions, "_boot.lua");
    return failed != 0 ? 1 : 0;
}
