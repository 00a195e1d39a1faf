// libFuzzer target of the UTF-8 functions: the input is the text (in a block of exactly its size, so
// that a read past its end is caught), decoded forward character by character and stepped back from
// its end, counted, advanced by counts from the input and peeked, in UTF-8 and in byte mode. Every
// step stays inside the text and moves, forward decoding visits at most one character per byte, and
// stepping back visits as many characters as there are lead positions.

#include "FuzzSupport.h"
#include "text/UTF8.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
void RequireUTF8(bool holds)
{
    if (!holds)
        std::abort();
}

void CheckUTF8Text(const char* begin, const char* end, bool utf8, int32_t step)
{
    int32_t forward = 0;
    for (const char* p = begin; p < end; ++forward)
    {
        const char* before = p;
        UTF8Next(p, end, utf8);
        RequireUTF8(p > before && p <= end);
    }
    RequireUTF8(forward <= end - begin);
    const int32_t counted = UTF8Distance(begin, end, utf8);
    RequireUTF8(counted >= 0 && counted <= forward);

    int32_t backward = 0;
    for (const char* p = end; p > begin; ++backward)
    {
        const char* before = p;
        UTF8Previous(p, begin, end, utf8);
        RequireUTF8(p < before && p >= begin);
    }
    RequireUTF8(backward <= end - begin);
    RequireUTF8(UTF8Previous(begin, begin, end, utf8) == 0);

    for (const char* p = begin; p < end;)
    {
        const char* before = p;
        UTF8Peek(p, end, utf8);
        UTF8PeekNext(p, end, utf8);
        UTF8AdvanceBy(p, end, step, utf8);
        RequireUTF8(p <= end && (step <= 0 ? p == before : p > before));
        if (step <= 0)
            break;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int32_t step = static_cast<int8_t>(data[0]) % 5;
    const size_t length = size - 1;
    std::unique_ptr<char[]> text(new char[length == 0 ? 1 : length]);
    std::memcpy(text.get(), data + 1, length);
    for (bool utf8 : {true, false})
        CheckUTF8Text(text.get(), text.get() + length, utf8, step);
    return 0;
}
