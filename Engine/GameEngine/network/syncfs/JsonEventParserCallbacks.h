#pragma once

// The yajl callbacks that turn a parse into JsonEvent records for a JsonEvent::Handler, which yajl
// is given as its context. Integers and doubles come separately (there is no number callback); an
// integer outside the signed 32-bit range ends the parse with an error, as it does for every
// reader of the engine's JSON. Every other callback lets the parse go on.

#include <yajl/yajl_parse.h>

extern const yajl_callbacks JsonEventParserCallbacks;
