#include "fmod/FmodMemoryFile.h"

#include <algorithm>
#include <cstring>

namespace
{
struct MemoryFileCursor
{
    const std::string* bytes = nullptr;
    uint32_t position = 0;
};

FMOD_RESULT MemoryFileOpen(const char*, uint32_t* size, void** handle, void* userData)
{
    const auto* bytes = static_cast<const std::string*>(userData);
    if (bytes == nullptr || size == nullptr || handle == nullptr || bytes->size() > UINT32_MAX)
        return FMOD_ERR_FILE_NOTFOUND;
    *size = static_cast<uint32_t>(bytes->size());
    *handle = new MemoryFileCursor{bytes, 0};
    return FMOD_OK;
}

FMOD_RESULT MemoryFileClose(void* handle, void*)
{
    delete static_cast<MemoryFileCursor*>(handle);
    return FMOD_OK;
}

FMOD_RESULT MemoryFileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead, void*)
{
    auto* cursor = static_cast<MemoryFileCursor*>(handle);
    const auto total = static_cast<uint32_t>(cursor->bytes->size());
    const uint32_t n = std::min(size, total - std::min(cursor->position, total));
    if (n > 0)
        std::memcpy(buffer, cursor->bytes->data() + cursor->position, n);
    cursor->position += n;
    if (bytesRead != nullptr)
        *bytesRead = n;
    return n < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT MemoryFileSeek(void* handle, uint32_t position, void*)
{
    auto* cursor = static_cast<MemoryFileCursor*>(handle);
    if (position > cursor->bytes->size())
        return FMOD_ERR_FILE_BAD;
    cursor->position = position;
    return FMOD_OK;
}
} // namespace

namespace fmodstandin
{

SoundFileHooks MemoryFileHooks(const std::shared_ptr<const std::string>& bytes)
{
    return {&MemoryFileOpen, &MemoryFileClose, &MemoryFileRead, &MemoryFileSeek, const_cast<std::string*>(bytes.get())};
}

} // namespace fmodstandin
