#include "app/platform/MachineId.h"

#include "core/hashing/HMAC.h"

#include <cstdint>

String MachineIdFromText(const String& key, const char* id, size_t length)
{
    while (length > 0 &&
           (id[length - 1] == '\n' || id[length - 1] == '\r' || id[length - 1] == ' ' || id[length - 1] == '\t'))
        --length;
    if (length == 0)
        return String("0");
    uint8_t mac[8];
    HmacSha256(key.c_str(), static_cast<uint32_t>(key.length()), id, static_cast<uint32_t>(length), mac, sizeof(mac));
    uint64_t value = 0;
    for (uint8_t byte : mac)
        value = (value << 8) | byte;
    return String(value);
}
