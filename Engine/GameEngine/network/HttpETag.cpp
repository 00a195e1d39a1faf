#include "network/HttpETag.h"

#include "network/HttpHeaderCollector.h"
#include "network/HttpResult.h"

namespace Http
{

String GetETag(const HttpResult& result)
{
    const String* header = FindResponseHeader(result.mResponseHeaders, "ETag");
    if (header == nullptr)
        return String();
    const char* kTrimmed = " \t\r\n";
    const size_t first = header->find_first_not_of(kTrimmed);
    if (first == String::npos)
        return String();
    const size_t last = header->find_last_not_of(kTrimmed);
    const size_t length = last - first + 1;
    if (length > 1 && (*header)[first] == '"' && (*header)[last] == '"')
        return header->substr(first + 1, length - 2);
    return String();
}

} // namespace Http
