#include "script/host/ScriptCompileAhead.h"

#include "address/ResourceConcreteLocation.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "os/Sleep.h"
#include "os/Thread.h"
#include "streams/DataStream.h"

#include "lua.hpp"

#include <atomic>
#include <cstring>
#include <new>

namespace
{

// Larger texts are left to the usual load (its own limit reports them).
constexpr uint64_t kMaxAheadBytes = 16u << 20;
// Every signature the loader treats specially (compiled and enciphered chunks) starts with this.
constexpr unsigned char kSignatureStart = 0x1B;
// The parser recurses once per nesting level, at most some two hundred deep.
constexpr size_t kCompileStackBytes = 512 * 1024;

// One compile, shared by the main thread and the compiling thread; the last of the two to let go
// deletes it. The main thread writes everything before the thread starts; the thread then writes
// compiled and ok, and publishes them with finished.
struct AheadCompile
{
    String chunkName;
    std::vector<unsigned char> text;
    // Room reserved by the main thread: the compiling thread writes into it and never allocates
    // from the engine heap, whose lock it could otherwise hold while the main thread waits.
    std::vector<char> compiled;
    bool ok = false;
    std::atomic<bool> finished{false};
    std::atomic<int> references{2};
    os::Thread thread;
};

AheadCompile* gPending = nullptr;
uint32_t gServedCount = 0;

void Release(AheadCompile* ahead)
{
    if (ahead->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete ahead;
}

// An idle thread that the system picks while a busier one waits for its turn (not for an event)
// runs until the system looks again; it offers its processor back this often instead, whenever
// the parser takes more text and the writer more room.
constexpr size_t kBytesBetweenYields = 512;

// Hands the text to the parser a piece at a time, offering the processor back between pieces.
struct YieldingReader
{
    const unsigned char* next;
    size_t left;
    bool started;

    static const char* Read(lua_State*, void* data, size_t* size)
    {
        auto* self = static_cast<YieldingReader*>(data);
        if (self->started)
            os::YieldThread();
        self->started = true;
        *size = self->left < kBytesBetweenYields ? self->left : kBytesBetweenYields;
        const unsigned char* piece = self->next;
        self->next += *size;
        self->left -= *size;
        return *size > 0 ? reinterpret_cast<const char*>(piece) : nullptr;
    }
};

// A writer that fails rather than grow the reserved room.
int AppendCompiled(lua_State*, const void* bytes, size_t size, void* data)
{
    auto* compiled = static_cast<std::vector<char>*>(data);
    if (compiled->capacity() - compiled->size() < size)
        return 1;
    const size_t before = compiled->size();
    compiled->insert(compiled->end(), static_cast<const char*>(bytes), static_cast<const char*>(bytes) + size);
    if (before / kBytesBetweenYields != compiled->size() / kBytesBetweenYields)
        os::YieldThread();
    return 0;
}

// The compiling thread: a state of its own (the script state's allocator serves the main thread
// only) parses the text and writes the function out.
void Compile(void* data)
{
    auto* ahead = static_cast<AheadCompile*>(data);
    if (lua_State* L = luaL_newstate())
    {
        lua_gc(L, LUA_GCSTOP, 0);
        YieldingReader reader{ahead->text.data(), ahead->text.size(), false};
        if (lua_load(L, &YieldingReader::Read, &reader, ahead->chunkName.c_str(), "t") == LUA_OK)
            ahead->ok = lua_dump(L, &AppendCompiled, &ahead->compiled) == 0;
        lua_close(L);
    }
    ahead->finished.store(true, std::memory_order_release);
    Release(ahead);
}

// The file's bytes as the loader reads them, without its messages; false when it cannot be read
// whole or is not plain text.
bool ReadScriptText(const char* name, std::vector<unsigned char>& text)
{
    const Symbol symbol(name);
    Ptr<ResourceConcreteLocation> location = ResourceFindLocation(symbol);
    if (!location)
        return false;
    Ptr<DataStream> stream = location->Open(symbol, ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!stream)
        return false;
    const uint64_t size = stream->GetSize();
    if (size == 0 || size > kMaxAheadBytes)
        return false;
    text.resize(static_cast<size_t>(size));
    DataStreamOp op;
    op.mpBuffer = text.data();
    op.mSize = static_cast<uint32_t>(size);
    return stream->Read(op) && op.mProcessed == op.mSize && text[0] != kSignatureStart;
}

bool StartCompile(AheadCompile& ahead, const char* name)
{
    ahead.chunkName = String::Format("@%s", name);
    if (!ReadScriptText(name, ahead.text))
        return false;
    // Every function's compiled form repeats the chunk name and carries its debug records: a text
    // of many small functions compiles to some three times its size. A larger one is not served.
    ahead.compiled.reserve(ahead.text.size() * 4 + 65536);
    // Only time no other thread wants: the start-up's waits, or a processor left idle.
    if (!ahead.thread.CreateSuspended(&Compile, &ahead, kCompileStackBytes, os::Thread::Policy::Idle))
        return false;
    ahead.thread.SetName("ScriptCompile");
    ahead.thread.Resume();
    return true;
}

} // namespace

void ScriptCompileAhead::Start(const char* name)
{
    Forget();
    if (name == nullptr || *name == 0)
        return;
    auto* ahead = new (std::nothrow) AheadCompile;
    if (ahead == nullptr)
        return;
    bool started = false;
    try
    {
        started = StartCompile(*ahead, name);
    }
    catch (const std::bad_alloc&)
    {
        started = false;
    }
    if (!started)
    {
        delete ahead;
        return;
    }
    gPending = ahead;
}

void ScriptCompileAhead::Forget()
{
    if (AheadCompile* ahead = gPending)
    {
        gPending = nullptr;
        Release(ahead);
    }
}

bool ScriptCompileAhead::Take(const char* chunkName, const unsigned char* text, uint32_t length,
                              std::vector<char>& compiled)
{
    AheadCompile* ahead = gPending;
    if (ahead == nullptr || std::strcmp(ahead->chunkName.c_str(), chunkName) != 0 ||
        !ahead->finished.load(std::memory_order_acquire))
        return false;
    const bool served = ahead->ok && ahead->text.size() == length && std::memcmp(ahead->text.data(), text, length) == 0;
    if (served)
        compiled.swap(ahead->compiled);
    Forget();
    gServedCount += served ? 1 : 0;
    return served;
}

bool ScriptCompileAhead::IsPending()
{
    return gPending != nullptr;
}

bool ScriptCompileAhead::IsFinished()
{
    return gPending != nullptr && gPending->finished.load(std::memory_order_acquire);
}

uint32_t ScriptCompileAhead::GetServedCount()
{
    return gServedCount;
}
