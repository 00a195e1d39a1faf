#include "sound/FmodFileHooks.h"

#include "address/ResourceConcreteLocation.h"
#include "core/thread/ThreadContext.h"
#include "fmod/FmodLowLevel.h"
#include "fmod/FmodMemory.h"
#include "os/CriticalSection.h"
#include "streams/DataStream.h"
#include "streams/DataStreamContainerCache.h"
#include "streams/DataStreamOp.h"

#include <atomic>
#include <cstring>
#include <new>
#include <vector>

namespace
{
struct FmodFileHandle
{
    Ptr<DataStream> stream;
    uint32_t position = 0;
};

constexpr size_t kFmodNamePartLimit = 256;

uint8_t* gFmodMemoryPool = nullptr;
std::atomic<bool> gFmodMemoryFailed{false};

struct FmodFileThreadContexts
{
    CriticalSection lock{CriticalSection::kDefaultSpinCount};
    std::vector<ThreadContext*> contexts;
};

FmodFileThreadContexts& FileThreadContexts()
{
    static FmodFileThreadContexts contexts;
    return contexts;
}

// One hexadecimal 64-bit value of 1 to 16 digits, nothing else.
bool ParseFmodNamePart(const char* text, size_t length, uint64_t& out)
{
    if (length == 0 || length > 16)
        return false;
    out = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const char c = text[i];
        uint64_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint64_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint64_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint64_t>(c - 'A' + 10);
        else
            return false;
        out = (out << 4) | digit;
    }
    return true;
}
} // namespace

bool InstallFmodMemory()
{
    if (gFmodMemoryPool == nullptr)
        gFmodMemoryPool = new (std::nothrow) uint8_t[kFmodMemoryPoolSize];
    if (gFmodMemoryPool == nullptr)
        return false;
    return FMOD_Memory_Initialize(gFmodMemoryPool, kFmodMemoryPoolSize, nullptr, nullptr, nullptr, 0xFFFFFFFFu) ==
           FMOD_OK;
}

void RemoveFmodMemory()
{
    delete[] gFmodMemoryPool;
    gFmodMemoryPool = nullptr;
}

FMOD_RESULT InstallFmodFileSystem(FMOD::System* system)
{
    return system->setFileSystem(&FmodFileOpen, &FmodFileClose, &FmodFileRead, &FmodFileSeek, nullptr, nullptr, -1);
}

void RemoveFmodFileSystem()
{
    FmodFileThreadContexts& lent = FileThreadContexts();
    lent.lock.Enter();
    std::vector<ThreadContext*> contexts;
    contexts.swap(lent.contexts);
    lent.lock.Leave();
    for (ThreadContext* context : contexts)
        DetachThreadContext(context);
}

int32_t GetFmodFileThreadContextCount()
{
    FmodFileThreadContexts& lent = FileThreadContexts();
    lent.lock.Enter();
    const int32_t count = static_cast<int32_t>(lent.contexts.size());
    lent.lock.Leave();
    return count;
}

FMOD_RESULT FmodFileOpen(const char* name, uint32_t* fileSize, void** handle, void*)
{
    if (name == nullptr || fileSize == nullptr || handle == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr || static_cast<size_t>(slash - name) >= kFmodNamePartLimit)
        return FMOD_ERR_FILE_NOTFOUND;
    uint64_t locationCrc = 0;
    uint64_t resourceCrc = 0;
    if (!ParseFmodNamePart(name, static_cast<size_t>(slash - name), locationCrc) ||
        !ParseFmodNamePart(slash + 1, std::strlen(slash + 1), resourceCrc))
        return FMOD_ERR_FILE_NOTFOUND;
    Ptr<ResourceConcreteLocation> location = ResourceLocationFind(Symbol(locationCrc));
    if (!location)
        return FMOD_ERR_FILE_NOTFOUND;
    Ptr<DataStream> stream =
        location->Open(Symbol(resourceCrc), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!stream)
        return FMOD_ERR_FILE_NOTFOUND;
    auto* file = new (std::nothrow) FmodFileHandle;
    if (file == nullptr)
        return FMOD_ERR_FILE_NOTFOUND;
    file->stream = stream;
    *fileSize = static_cast<uint32_t>(stream->GetSize());
    *handle = file;
    return FMOD_OK;
}

FMOD_RESULT FmodFileClose(void* handle, void*)
{
    delete static_cast<FmodFileHandle*>(handle);
    return FMOD_OK;
}

FMOD_RESULT FmodFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    if (AttachThreadContext())
    {
        FmodFileThreadContexts& lent = FileThreadContexts();
        lent.lock.Enter();
        lent.contexts.push_back(GetThreadContext());
        lent.lock.Leave();
    }
    DataStreamContainerCache::Create();
    auto* file = static_cast<FmodFileHandle*>(handle);
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (file == nullptr || !file->stream || bytesRead == nullptr)
        return FMOD_ERR_FILE_BAD;
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = size;
    op.mOffset = file->position;
    if (!file->stream->Read(op))
        return FMOD_ERR_FILE_BAD;
    const uint32_t got = op.mProcessed < size ? op.mProcessed : size;
    file->position += got;
    *bytesRead = got;
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT FmodFileSeek(void* handle, uint32_t position, void*)
{
    if (auto* file = static_cast<FmodFileHandle*>(handle))
        file->position = position;
    return FMOD_OK;
}

void SetFmodMemoryFailed()
{
    gFmodMemoryFailed.store(true);
}

bool TakeFmodMemoryFailed()
{
    return gFmodMemoryFailed.exchange(false);
}
