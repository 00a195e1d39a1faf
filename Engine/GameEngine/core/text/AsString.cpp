#include "core/text/AsString.h"

#include "core/text/Symbol.h"
#include "core/thread/ThreadContext.h"

#include <cstdio>

namespace
{
// At most 20 digits and the terminating zero.
constexpr uint64_t kEntryBytes = 21;
} // namespace

const char* AsString(const Symbol& symbol)
{
    ThreadContext* context = GetThreadContext();
    if (!context)
        return "[TLS UNAVAILABLE]";
    uint64_t pos = context->textRingCursor;
    if (pos + kEntryBytes > static_cast<uint64_t>(ThreadContext::kTextRingSize))
        pos = 0;
    char* text = context->textRing + pos;
    std::snprintf(text, kEntryBytes, "%llu", static_cast<unsigned long long>(symbol.mCrc64));
    context->textRingCursor = pos + kEntryBytes;
    return text;
}
