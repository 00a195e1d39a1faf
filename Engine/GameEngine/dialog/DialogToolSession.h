#pragma once

// The dialog tools' database session. Only tools connect to a dialog database; the engine carries
// the session's interface and never connects, so nothing of the run time calls it and it holds
// only what its operations leave behind: two counters, two connection texts, two ordered name
// lists, scratch buffers and the quoting buffer. While the dialog graphs are on, starting and
// stopping do nothing. One session for the process; main thread only (the quoting buffer is
// shared).

#include <cstdint>
#include <memory>

#include "containers/Map.h"
#include "core/text/String.h"

class DialogToolSession
{
public:
    static constexpr size_t kScratchBytes = 4096;
    static constexpr size_t kLargeScratchBytes = 8192;
    static constexpr size_t kQuoteBufferBytes = 4096;
    // Quoting stops once this many characters are written (a doubled quote may pass it by one).
    static constexpr size_t kQuoteStopLength = 4094;

    static DialogToolSession& Get();

    // Counters to 0, connection texts emptied, the scratch buffers taken when missing.
    void Start();
    // The scratch buffers and the quoting buffer are given back.
    void Stop();
    bool IsConnected() const { return mCounters[0] > 0 && mCounters[1] > 0; }
    bool HasScratchBuffers() const { return mpScratch != nullptr && mpLargeScratch != nullptr; }

    int32_t GetCounter(int32_t which) const { return mCounters[which & 1]; }
    void SetCounter(int32_t which, int32_t value) { mCounters[which & 1] = value; }
    const String& GetConnectionText(int32_t which) const { return mTexts[which & 1]; }
    void SetConnectionText(int32_t which, const String& text) { mTexts[which & 1] = text; }

    // The names of one of the two lists, in order, each with its number.
    Map<String, int32_t>& GetNames(int32_t list) { return mNames[list & 1]; }
    // The name at the position of the list, empty past the end.
    String GetNameAt(int32_t list, int32_t index) const;

    // The text with every "'" doubled, in the quoting buffer (taken on first use and kept), cut
    // once 4094 or more characters are written.
    const char* QuoteForQuery(const String& text);

private:
    int32_t mCounters[2] = {0, 0};
    String mTexts[2];
    Map<String, int32_t> mNames[2];
    std::unique_ptr<char[]> mpScratch;
    std::unique_ptr<char[]> mpLargeScratch;
    std::unique_ptr<char[]> mpQuoteBuffer;
};
