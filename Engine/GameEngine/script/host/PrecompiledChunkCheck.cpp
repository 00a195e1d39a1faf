#include "script/host/PrecompiledChunkCheck.h"

#include "lua.hpp"

#include <cstring>

namespace {

// Header: signature, version, format, byte order, then the sizes of int, size_t, instruction and
// number, the integral-number flag, and a six-byte tail.
constexpr uint32_t kSignatureBytes = 4;
constexpr uint32_t kHeaderBytes = 18;
constexpr uint32_t kIntSizeByte = 7;
constexpr uint32_t kSizeSizeByte = 8;
constexpr uint32_t kInstructionSizeByte = 9;
constexpr uint32_t kNumberSizeByte = 10;
constexpr uint32_t kIntegralByte = 11;
// The compiler nests functions no deeper than its C-call limit (LUAI_MAXCCALLS, 200, which the
// library keeps to itself).
constexpr int kMaxNesting = 200;

class ChunkWalker
{
public:
    ChunkWalker(const unsigned char* chunk, uint32_t length) : mpAt(chunk + kHeaderBytes), mpEnd(chunk + length) {}

    bool Function(int depth)
    {
        if (depth > kMaxNesting)
            return Fail("functions nested too deeply");
        int32_t count = 0;
        // Line defined, last line defined, parameters, vararg flag, stack size; the instructions.
        if (!Skip(4 + 4 + 3) || !Count(count, 4) || !Skip(size_t(count) * 4))
            return false;
        if (!Count(count, 1))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!Constant())
                return false;
        }
        if (!Count(count, 1))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!Function(depth + 1))
                return false;
        }
        // Upvalues: in-stack flag and index.
        if (!Count(count, 2) || !Skip(size_t(count) * 2))
            return false;
        // Debug information: source, line numbers, local names with their ranges, upvalue names.
        if (!Text(true) || !Count(count, 4) || !Skip(size_t(count) * 4) || !Count(count, 1))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!Text(false) || !Skip(8))
                return false;
        }
        if (!Count(count, 1))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!Text(true))
                return false;
        }
        return true;
    }

    const char* mpReason = nullptr;

private:
    size_t Remaining() const { return static_cast<size_t>(mpEnd - mpAt); }

    bool Fail(const char* reason)
    {
        mpReason = reason;
        return false;
    }

    bool Skip(size_t bytes)
    {
        if (bytes > Remaining())
            return Fail("truncated");
        mpAt += bytes;
        return true;
    }

    // A count of elements that take at least elementBytes each.
    bool Count(int32_t& count, size_t elementBytes)
    {
        if (Remaining() < sizeof(int32_t))
            return Fail("truncated");
        std::memcpy(&count, mpAt, sizeof(int32_t));
        mpAt += sizeof(int32_t);
        if (count < 0 || size_t(count) * elementBytes > Remaining())
            return Fail("a count exceeds the chunk");
        return true;
    }

    // Size (size_t, counting the closing zero byte), then the bytes; 0 is an absent string.
    bool Text(bool mayBeAbsent)
    {
        size_t size = 0;
        if (Remaining() < sizeof(size))
            return Fail("truncated");
        std::memcpy(&size, mpAt, sizeof(size));
        mpAt += sizeof(size);
        if (size == 0)
            return mayBeAbsent ? true : Fail("a required string is empty");
        if (size > Remaining())
            return Fail("a string exceeds the chunk");
        mpAt += size;
        return true;
    }

    bool Constant()
    {
        if (Remaining() < 1)
            return Fail("truncated");
        const int type = *mpAt++;
        switch (type)
        {
        case LUA_TNIL:
            return true;
        case LUA_TBOOLEAN:
            return Skip(1);
        case LUA_TNUMBER:
            return Skip(sizeof(lua_Number));
        case LUA_TSTRING:
            return Text(false);
        default:
            return Fail("a constant of unknown kind");
        }
    }

    const unsigned char* mpAt;
    const unsigned char* mpEnd;
};

} // namespace

bool IsPrecompiledChunk(const unsigned char* chunk, uint32_t length)
{
    return length >= kSignatureBytes && std::memcmp(chunk, LUA_SIGNATURE, kSignatureBytes) == 0;
}

bool CheckPrecompiledChunk(const unsigned char* chunk, uint32_t length, String& reason)
{
    if (length < kHeaderBytes)
    {
        reason = "truncated header";
        return false;
    }
    if (chunk[kNumberSizeByte] != sizeof(lua_Number) || chunk[kIntegralByte] != 0)
    {
        reason = String::Format("precompiled for %d-byte%s numbers, this build uses %d-byte floats",
                                static_cast<int>(chunk[kNumberSizeByte]), chunk[kIntegralByte] != 0 ? " integer" : "",
                                static_cast<int>(sizeof(lua_Number)));
        return false;
    }
    if (chunk[kIntSizeByte] != sizeof(int32_t) || chunk[kSizeSizeByte] != sizeof(size_t) ||
        chunk[kInstructionSizeByte] != sizeof(uint32_t))
    {
        reason = "precompiled for other integer sizes";
        return false;
    }
    ChunkWalker walker(chunk, length);
    if (!walker.Function(0))
    {
        reason = walker.mpReason;
        return false;
    }
    return true;
}
