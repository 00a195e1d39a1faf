#pragma once

// A cursor over the default section of a binary meta stream, for the hand-written parsers that
// benchmarks set beside the engine's readers: a read past the section's end fails the whole read,
// a block's end is kept inside the section, and element counts are bounded by the bytes left.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class MetaBytesCursor
{
public:
    MetaBytesCursor(const uint8_t* begin, const uint8_t* end) : mBegin(begin), mPos(begin), mEnd(end) {}

    bool Ok() const { return mbOk; }
    size_t Left() const { return mbOk ? static_cast<size_t>(mEnd - mPos) : 0; }

    uint32_t U32()
    {
        uint32_t v = 0;
        Raw(&v, 4);
        return v;
    }
    uint64_t U64()
    {
        uint64_t v = 0;
        Raw(&v, 8);
        return v;
    }
    float F32()
    {
        float v = 0.0f;
        Raw(&v, 4);
        return v;
    }
    void Text(std::string& out)
    {
        const uint32_t size = U32();
        if (size > Left())
        {
            mbOk = false;
            return;
        }
        out.assign(reinterpret_cast<const char*>(mPos), size);
        mPos += size;
    }
    // Element counts are bounded by the bytes left (each element takes at least minBytes).
    uint32_t Count(size_t minBytes)
    {
        const uint32_t count = U32();
        if (count > Left() / minBytes)
            mbOk = false;
        return mbOk ? count : 0;
    }

    const uint8_t* BeginBlock()
    {
        const uint8_t* start = mPos;
        uint32_t size = U32();
        if (size < 4)
            size = 4;
        return static_cast<size_t>(mEnd - start) < size ? mEnd : start + size;
    }
    void EndBlock(const uint8_t* end)
    {
        if (mbOk)
            mPos = end;
    }
    // A bool is one text byte, '1' for true.
    bool Bool()
    {
        uint8_t v = 0;
        Raw(&v, 1);
        return v == '1';
    }
    void SkipBlock() { EndBlock(BeginBlock()); }

private:
    void Raw(void* out, size_t size)
    {
        if (Left() < size)
        {
            mbOk = false;
            return;
        }
        std::memcpy(out, mPos, size);
        mPos += size;
    }

    const uint8_t* mBegin;
    const uint8_t* mPos;
    const uint8_t* mEnd;
    bool mbOk = true;
};

// One (type, version) pair of a stream's class table.
struct MetaBytesClass
{
    uint64_t mType;
    uint32_t mVersion;
};

// The class table of a stream whose header was already checked.
inline std::vector<MetaBytesClass> StreamClasses(const uint8_t* bytes, size_t size)
{
    std::vector<MetaBytesClass> classes;
    uint32_t count = 0;
    if (size < 20)
        return classes;
    std::memcpy(&count, bytes + 16, 4);
    for (uint32_t i = 0; i < count && 20 + 12 * (i + 1) <= size; ++i)
    {
        MetaBytesClass entry{};
        std::memcpy(&entry.mType, bytes + 20 + 12 * i, 8);
        std::memcpy(&entry.mVersion, bytes + 28 + 12 * i, 4);
        classes.push_back(entry);
    }
    return classes;
}

// Checks the stream's magic, its section sizes against the file and its class table against the
// classes the reader knows; on success [section, sectionEnd) is the default section.
inline bool OpenDefaultSection(const uint8_t* bytes, size_t size, const std::vector<MetaBytesClass>& known,
                               const uint8_t*& section, const uint8_t*& sectionEnd)
{
    if (size < 20 || std::memcmp(bytes, "6VSM", 4) != 0)
        return false;
    uint32_t header[4];
    std::memcpy(header, bytes + 4, sizeof(header));
    const uint64_t defaultSize = header[0] & 0x7FFFFFFF;
    const uint64_t classes = header[3];
    const uint64_t tableEnd = 20 + 12 * classes;
    if (classes > (size - 20) / 12 || tableEnd + defaultSize + header[1] > size)
        return false;
    for (uint64_t i = 0; i < classes; ++i)
    {
        MetaBytesClass entry{};
        std::memcpy(&entry.mType, bytes + 20 + 12 * i, 8);
        std::memcpy(&entry.mVersion, bytes + 28 + 12 * i, 4);
        bool matched = false;
        for (const MetaBytesClass& k : known)
            matched = matched || (k.mType == entry.mType && k.mVersion == entry.mVersion);
        if (!matched)
            return false;
    }
    section = bytes + tableEnd;
    sectionEnd = section + defaultSize;
    return true;
}
