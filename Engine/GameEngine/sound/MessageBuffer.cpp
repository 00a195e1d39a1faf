#include "sound/MessageBuffer.h"

#include <cstring>

bool MessageBuffer::Post(Symbol id, const void* payload, uint64_t payloadSize)
{
    if (payloadSize > mCapacity || mSize + kHeaderSize + payloadSize > mCapacity)
        return false;
    uint8_t* at = mpData + mSize;
    const uint64_t crc = id.GetCRC();
    std::memcpy(at, &crc, sizeof(crc));
    std::memcpy(at + 8, &payloadSize, sizeof(payloadSize));
    if (payloadSize != 0)
        std::memcpy(at + kHeaderSize, payload, payloadSize);
    mSize += kHeaderSize + payloadSize;
    return true;
}

bool MessageBuffer::Next(Symbol& id, const uint8_t*& cursor) const
{
    const uint8_t* start = mpData;
    if (cursor != nullptr)
    {
        uint64_t previousSize = 0;
        std::memcpy(&previousSize, cursor - 8, sizeof(previousSize));
        start = cursor + previousSize;
    }
    if (mpData == nullptr || start < mpData)
        return false;
    const uint64_t offset = static_cast<uint64_t>(start - mpData);
    if (offset >= mSize || mSize - offset < kHeaderSize)
        return false;
    uint64_t crc = 0;
    uint64_t payloadSize = 0;
    std::memcpy(&crc, start, sizeof(crc));
    std::memcpy(&payloadSize, start + 8, sizeof(payloadSize));
    if (payloadSize > mSize - offset - kHeaderSize)
        return false;
    id = Symbol(crc);
    cursor = start + kHeaderSize;
    return true;
}
