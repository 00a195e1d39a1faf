#include "script/host/PrecompiledChunkCheck.h"

#include "lua.hpp"

#include <cstring>

namespace
{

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
// The smallest function: two line numbers, three bytes, five empty counts, an absent source and
// three more empty counts.
constexpr size_t kMinFunctionBytes = 4 + 4 + 3 + 4 * 4 + sizeof(size_t) + 4 * 3;
// The main function's upvalues are made fresh by the loader: any index passes.
constexpr int kNoEnclosingStack = 256;

class ChunkWalker
{
public:
    ChunkWalker(const unsigned char* chunk, uint32_t length) : mpAt(chunk + kHeaderBytes), mpEnd(chunk + length) {}

    // One function and, recursively, those it holds. enclosingStackSize bounds the stack slots its
    // upvalues may capture; outerUpvaluesNeeded answers how many upvalues of the enclosing function
    // they reach, which is checked once that function's own count is read (it follows its
    // functions).
    bool Function(int depth, int enclosingStackSize, int32_t& outerUpvaluesNeeded)
    {
        if (depth > kMaxNesting)
            return Fail("functions nested too deeply");
        // Line defined, last line defined; parameters, vararg flag, stack size.
        if (!Skip(4 + 4) || Remaining() < 3)
            return Fail("truncated");
        const int parameters = mpAt[0];
        const int stackSize = mpAt[2];
        mpAt += 3;
        // Calls clear the parameters inside the stack size the caller made room for.
        if (parameters > stackSize)
            return Fail("the parameters exceed the stack size");
        int32_t instructions = 0;
        int32_t count = 0;
        if (!Count(instructions, 4) || !Skip(size_t(instructions) * 4) || !Count(count, 1))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!Constant())
                return false;
        }
        if (!Count(count, kMinFunctionBytes))
            return false;
        int32_t upvaluesNeeded = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t needed = 0;
            if (!Function(depth + 1, stackSize, needed))
                return false;
            upvaluesNeeded = needed > upvaluesNeeded ? needed : upvaluesNeeded;
        }
        // Upvalues: in-stack flag and index, into the enclosing function's stack or upvalues.
        int32_t upvalues = 0;
        if (!Count(upvalues, 2))
            return false;
        if (upvaluesNeeded > upvalues)
            return Fail("an upvalue index exceeds the enclosing function's upvalues");
        outerUpvaluesNeeded = 0;
        for (int32_t i = 0; i < upvalues; ++i, mpAt += 2)
        {
            const int index = mpAt[1];
            if (mpAt[0] != 0 && index >= enclosingStackSize)
                return Fail("an upvalue index exceeds the enclosing function's stack");
            if (mpAt[0] == 0 && index + 1 > outerUpvaluesNeeded)
                outerUpvaluesNeeded = index + 1;
        }
        // Debug information: source; line numbers, none or one per instruction (an error reads the
        // line of any instruction); local names with their ranges; upvalue names, at most one per
        // upvalue (Lua stores them into the upvalue array).
        int32_t lines = 0;
        if (!Text(true) || !Count(lines, 4))
            return false;
        if (lines != 0 && lines != instructions)
            return Fail("the line information does not match the instructions");
        if (!Skip(size_t(lines) * 4) || !Count(count, sizeof(size_t) + 1 + 8))
            return false;
        for (int32_t i = 0; i < count; ++i)
        {
            if (!Text(false) || !Skip(8))
                return false;
        }
        if (!Count(count, sizeof(size_t)))
            return false;
        if (count > upvalues)
            return Fail("more upvalue names than upvalues");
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
        case LUA_TNIL: return true;
        case LUA_TBOOLEAN: return Skip(1);
        case LUA_TNUMBER: return Skip(sizeof(lua_Number));
        case LUA_TSTRING: return Text(false);
        default: return Fail("a constant of unknown kind");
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
    int32_t outerUpvaluesNeeded = 0;
    if (!walker.Function(0, kNoEnclosingStack, outerUpvaluesNeeded))
    {
        reason = walker.mpReason;
        return false;
    }
    return true;
}
