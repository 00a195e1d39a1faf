#pragma once

// A cursor that reads plain values at a moving position of a stream. DataStreamWriter is the same
// record used for writing. Strings are stored as a uint32 byte count and the bytes, without a
// terminator; a stored count above kMaxStringLength is refused. One thread at a time.

#include "core/object/Ptr.h"

#include <cstdint>

class DataStream;
class String;

class DataStreamReader
{
public:
    static constexpr uint32_t kMaxStringLength = 65536;

    DataStreamReader() = default;
    DataStreamReader(const Ptr<DataStream>& stream, uint64_t position);
    ~DataStreamReader();

    DataStreamReader(const DataStreamReader&) = delete;
    DataStreamReader& operator=(const DataStreamReader&) = delete;

    void Rebind(const Ptr<DataStream>& stream, uint64_t position);
    void Reset();

    // Reads up to size bytes; on success the position advances by the bytes read (stored in
    // *outCount when given). On failure position and *outCount are untouched.
    bool Read(void* buffer, uint32_t size, uint32_t* outCount = nullptr);
    // False when the length is refused or fewer bytes than stored arrive (the string is unchanged).
    bool ReadString(String& text);
    // Reads a stored string into buffer: *capacity is the room on entry (at least 1 for the
    // terminator; 0 is refused) and the length + 1 on success. A string that does not fit fails
    // (the bytes read stay consumed).
    bool ReadStringInto(char* buffer, uint32_t* capacity);

    uint64_t GetPosition() const { return mPosition; }
    void SetPosition(uint64_t position) { mPosition = position; }
    const Ptr<DataStream>& GetStream() const { return mpStream; }

protected:
    Ptr<DataStream> mpStream;
    uint64_t mPosition = 0;

private:
    // Reads exactly 4 bytes of a stored length; false when refused.
    bool ReadLength(uint32_t& length);
};

class DataStreamWriter : public DataStreamReader
{
public:
    using DataStreamReader::DataStreamReader;

    bool Write(const void* buffer, uint32_t size, uint32_t* outCount = nullptr);
    // True only when the length and every byte were written.
    bool WriteString(const String& text);
    bool WriteFloat2(float x, float y);
    bool WriteFloat3(float x, float y, float z);
    bool WriteFloat4(float x, float y, float z, float w);
};
