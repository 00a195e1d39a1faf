#pragma once

// The origin of an http or https URL: its scheme, host and port, read by libcurl's own parser (the
// one the transfers use). Headers meant for one origin go to that origin alone.

#include "core/text/String.h"

struct HttpOrigin
{
    String scheme; // lower case
    String host;   // lower case
    String port;   // the scheme's default when none is written
};

// False for any text that is not an http or https URL.
bool GetHttpOrigin(const String& url, HttpOrigin& origin);
// The same scheme, host (without regard to case) and port; false when either is no http or https URL.
bool IsSameHttpOrigin(const String& url, const String& other);
