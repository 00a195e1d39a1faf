#pragma once

// The voting service's received bytes cut into lines. Bytes gather in a pending block that is
// released when, after a receive, it ends with CR LF; it is then cut at every CR and LF, empty lines
// dropped. A block that grows past the line limit releases the lines it already holds, so that memory
// stays bounded; a single line past the limit ends the connection.

#include <cstddef>
#include <string>

class VarnNetLineFramer
{
public:
    using LineSink = void (*)(void* context, const char* line, size_t length);

    explicit VarnNetLineFramer(size_t maxLineBytes) : mMaxLineBytes(maxLineBytes) {}

    // One receive's bytes: every line released goes to the sink, holding no CR or LF. False when a
    // line is longer than the limit (the connection must end).
    bool Feed(const char* bytes, size_t count, LineSink sink, void* context);
    size_t GetPendingBytes() const { return mPending.size(); }

private:
    bool Release(size_t end, LineSink sink, void* context) const;

    std::string mPending;
    size_t mMaxLineBytes;
};
