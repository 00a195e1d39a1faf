#pragma once

#include "core/text/String.h"

struct HttpResult;

namespace Http
{

// The entity tag of a response: the "ETag" header (name in any case), trimmed of spaces, tabs and
// line ends, when it is a quoted text of more than one character: the text between the quotes.
// Otherwise (absent, unquoted, weak, a lone quote) an empty String.
String GetETag(const HttpResult& result);

} // namespace Http
