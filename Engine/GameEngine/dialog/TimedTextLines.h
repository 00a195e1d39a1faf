#pragma once

// What a timed text reads of the exchange it shows: the exchange's lines in order, each as the line
// proxy of its line element. The exchange element answers it (its line count and its lines'
// proxies); code that has no exchange element gives a list of its own.

#include <cstdint>

class LanguageResourceProxy;

class TimedTextLines
{
public:
    virtual ~TimedTextLines() = default;
    virtual int32_t GetNumLines() const = 0;
    // The proxy of the line at the index; null when the line element names no line.
    virtual LanguageResourceProxy* GetLineProxy(int32_t index) const = 0;
};
