#include "network/HttpHeaderCollector.h"

#include <strings.h>

size_t HttpHeaderCollector::Collect(const char* line, size_t length)
{
    if (mpTarget == nullptr || line == nullptr)
        return length;
    if (!mbFirstSeen)
    {
        mbFirstSeen = true;
        mFirstLine.assign(line, length);
        return length;
    }
    if (length == 0 || (length == 2 && line[0] == '\r' && line[1] == '\n') || (length == 1 && line[0] == '\n'))
        return length;

    String value;
    if (line[0] == ' ' || line[0] == '\t')
    {
        value.assign(line, length);
    }
    else
    {
        const char* colon = static_cast<const char*>(memchr(line, ':', length));
        if (colon == nullptr)
        {
            mCurrentName.assign(line, length);
        }
        else
        {
            mCurrentName.assign(line, static_cast<size_t>(colon - line));
            const char* rest = colon + 1;
            const char* end = line + length;
            while (rest < end && *rest == ' ')
                ++rest;
            value.assign(rest, static_cast<size_t>(end - rest));
            if (value.length() >= 2 && value[value.length() - 2] == '\r' && value[value.length() - 1] == '\n')
                value.resize(value.length() - 2);
        }
    }
    if (!mCurrentName.empty())
        (*mpTarget)[mCurrentName].append(value);
    return length;
}

const String* FindResponseHeader(const Map<String, String>& headers, const char* name)
{
    for (const auto& [key, value] : headers)
    {
        if (strcasecmp(key.c_str(), name) == 0)
            return &value;
    }
    return nullptr;
}
