#pragma once

// Collects the header lines of a response (libcurl hands them over one at a time, line end
// included, for every response of a redirect chain) into a name-to-value map. The first line given
// to a collector (the first status line) is kept aside; a line that starts with white space
// continues the value of the previous name; repeated names accumulate their values with no
// separator; a later status line becomes an entry named by the whole line with an empty value;
// the blank line that ends a block adds nothing. Names keep their case.

#include "containers/Map.h"
#include "core/text/String.h"

#include <cstddef>

class HttpHeaderCollector
{
public:
    explicit HttpHeaderCollector(Map<String, String>* target) : mpTarget(target) {}

    // Takes one line; answers its full length (what libcurl expects of a header function).
    size_t Collect(const char* line, size_t length);

    const String& GetFirstLine() const { return mFirstLine; }

private:
    Map<String, String>* mpTarget;
    String mFirstLine;
    String mCurrentName;
    bool mbFirstSeen = false;
};

// The value of the response header of that name, compared without regard to case (servers and
// proxies change the case of header names); null when absent.
const String* FindResponseHeader(const Map<String, String>& headers, const char* name);
