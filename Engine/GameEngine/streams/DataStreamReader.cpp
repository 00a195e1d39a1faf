#include "streams/DataStreamReader.h"

#include "core/memory/TempBuffer.h"
#include "core/text/String.h"
#include "streams/DataStream.h"

#include <cstring>

DataStreamReader::DataStreamReader(const Ptr<DataStream>& stream, uint64_t position)
    : mpStream(stream), mPosition(position)
{
}

DataStreamReader::~DataStreamReader() = default;

void DataStreamReader::Rebind(const Ptr<DataStream>& stream, uint64_t position)
{
    mpStream = stream;
    mPosition = position;
}

void DataStreamReader::Reset()
{
    mpStream = nullptr;
    mPosition = 0;
}

bool DataStreamReader::Read(void* buffer, uint32_t size, uint32_t* outCount)
{
    if (!mpStream)
        return false;
    DataStreamOp op;
    op.mpBuffer = buffer;
    op.mSize = size;
    op.mOffset = mPosition;
    if (!mpStream->Read(op))
        return false;
    mPosition += op.mProcessed;
    if (outCount != nullptr)
        *outCount = op.mProcessed;
    return true;
}

bool DataStreamReader::ReadLength(uint32_t& length)
{
    uint8_t bytes[4];
    uint32_t count = 0;
    if (!Read(bytes, 4, &count) || count != 4)
        return false;
    length = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    return length <= kMaxStringLength;
}

bool DataStreamReader::ReadString(String& text)
{
    uint32_t length = 0;
    if (!ReadLength(length))
        return false;
    if (length == 0)
    {
        text.clear();
        return true;
    }
    TempBuffer temp;
    char* buffer = static_cast<char*>(temp.Allocate(static_cast<int32_t>(length), 1));
    if (buffer == nullptr)
        return false;
    std::memset(buffer, 0, length);
    uint32_t count = 0;
    if (!Read(buffer, length, &count) || count != length)
        return false;
    return text.assign(buffer, length);
}

bool DataStreamReader::ReadStringInto(char* buffer, uint32_t* capacity)
{
    if (buffer == nullptr || capacity == nullptr || *capacity == 0)
        return false;
    uint32_t length = 0;
    if (!ReadLength(length))
        return false;
    const uint32_t room = *capacity - 1;
    const uint32_t wanted = length < room ? length : room;
    uint32_t count = 0;
    if (wanted != 0 && !Read(buffer, wanted, &count))
        return false;
    if (count < length)
        return false;
    buffer[length] = '\0';
    *capacity = length + 1;
    return true;
}

bool DataStreamWriter::Write(const void* buffer, uint32_t size, uint32_t* outCount)
{
    if (!mpStream)
        return false;
    DataStreamOp op;
    op.mpBuffer = const_cast<void*>(buffer);
    op.mSize = size;
    op.mOffset = mPosition;
    if (!mpStream->Write(op))
        return false;
    mPosition += op.mProcessed;
    if (outCount != nullptr)
        *outCount = op.mProcessed;
    return true;
}

bool DataStreamWriter::WriteString(const String& text)
{
    const uint32_t length = static_cast<uint32_t>(text.length());
    const uint8_t bytes[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    uint32_t count = 0;
    if (!Write(bytes, 4, &count) || count != 4)
        return false;
    if (length == 0)
        return true;
    return Write(text.c_str(), length, &count) && count == length;
}

namespace
{

// One 4-byte write per component; false at the first that does not transfer 4 bytes.
bool WriteFloats(DataStreamWriter& writer, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint32_t written = 0;
        if (!writer.Write(&values[i], 4, &written) || written != 4)
            return false;
    }
    return true;
}

} // namespace

bool DataStreamWriter::WriteFloat2(float x, float y)
{
    const float values[2] = {x, y};
    return WriteFloats(*this, values, 2);
}

bool DataStreamWriter::WriteFloat3(float x, float y, float z)
{
    const float values[3] = {x, y, z};
    return WriteFloats(*this, values, 3);
}

bool DataStreamWriter::WriteFloat4(float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    return WriteFloats(*this, values, 4);
}
