#include "streams/MetaStream_JSONValue.h"

#include <cstring>
#include <new>

bool MetaStream_JSON::Value::SetBytes(const void* pData, uint32_t count)
{
    char* bytes = new (std::nothrow) char[static_cast<size_t>(count) + 1];
    if (!bytes)
        return false;
    if (count)
        std::memcpy(bytes, pData, count);
    bytes[count] = '\0';
    delete[] mpBytes;
    mpBytes = bytes;
    mByteCount = count;
    return true;
}
