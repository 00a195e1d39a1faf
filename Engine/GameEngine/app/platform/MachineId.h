#pragma once

// The machine identifier the network services send: an HMAC-SHA-256 of the machine's id under an
// application key, so that it is stable for one machine and game but reveals nothing of the id.

#include "core/text/String.h"

#include <cstddef>

// The decimal text of the first 8 bytes of HMAC-SHA-256(key, id), read as a big-endian unsigned
// 64-bit number. Trailing white space of the id (the line end of the id file) is not part of it.
// An empty id gives "0".
String MachineIdFromText(const String& key, const char* id, size_t length);
