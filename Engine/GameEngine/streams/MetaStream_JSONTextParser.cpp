#include "streams/MetaStream_JSONTextParser.h"

#include <yajl/yajl_parse.h>

#include "core/text/String.h"

namespace
{
struct ParseContext
{
    JSONTextParser::Handler* mpHandler = nullptr;
    int32_t mDepth = 0;
    const char* mpError = nullptr; // our own reason for stopping, when we stopped it
};

ParseContext& Ctx(void* p)
{
    return *static_cast<ParseContext*>(p);
}

int OnNull(void* p)
{
    return Ctx(p).mpHandler->OnNull() ? 1 : 0;
}
int OnBoolean(void* p, int value)
{
    return Ctx(p).mpHandler->OnBool(value != 0) ? 1 : 0;
}
int OnInteger(void* p, long long value)
{
    if (value < INT32_MIN || value > INT32_MAX)
    {
        Ctx(p).mpError = "integer overflow";
        return 0;
    }
    return Ctx(p).mpHandler->OnInt32(static_cast<int32_t>(value)) ? 1 : 0;
}
int OnDouble(void* p, double value)
{
    return Ctx(p).mpHandler->OnDouble(value) ? 1 : 0;
}
int OnString(void* p, const unsigned char* text, size_t length)
{
    return Ctx(p).mpHandler->OnString(reinterpret_cast<const char*>(text), length) ? 1 : 0;
}
int OnMapKey(void* p, const unsigned char* text, size_t length)
{
    return Ctx(p).mpHandler->OnKey(reinterpret_cast<const char*>(text), length) ? 1 : 0;
}
bool Deeper(ParseContext& c)
{
    if (++c.mDepth > JSONTextParser::kMaxDepth)
    {
        c.mpError = "nesting too deep";
        return false;
    }
    return true;
}
int OnStartMap(void* p)
{
    return Deeper(Ctx(p)) && Ctx(p).mpHandler->OnStartObject() ? 1 : 0;
}
int OnEndMap(void* p)
{
    --Ctx(p).mDepth;
    return Ctx(p).mpHandler->OnEndObject() ? 1 : 0;
}
int OnStartArray(void* p)
{
    return Deeper(Ctx(p)) && Ctx(p).mpHandler->OnStartArray() ? 1 : 0;
}
int OnEndArray(void* p)
{
    --Ctx(p).mDepth;
    return Ctx(p).mpHandler->OnEndArray() ? 1 : 0;
}

const yajl_callbacks kCallbacks = {
    OnNull, OnBoolean, OnInteger, OnDouble, nullptr, OnString, OnStartMap, OnMapKey, OnEndMap, OnStartArray,
    OnEndArray,
};
} // namespace

bool JSONTextParser::Parse(const char* pText, size_t length, Handler& handler, String* pError)
{
    ParseContext context;
    context.mpHandler = &handler;
    yajl_handle parser = yajl_alloc(&kCallbacks, nullptr, &context);
    if (!parser)
    {
        if (pError)
            *pError = "out of memory";
        return false;
    }
    yajl_config(parser, yajl_allow_comments, 1);
    yajl_config(parser, yajl_dont_validate_strings, 1);
    yajl_status status = yajl_parse(parser, reinterpret_cast<const unsigned char*>(pText), length);
    if (status == yajl_status_ok)
        status = yajl_complete_parse(parser);
    const bool ok = status == yajl_status_ok;
    if (!ok && pError)
    {
        if (context.mpError)
        {
            *pError = context.mpError;
        }
        else
        {
            unsigned char* text = yajl_get_error(parser, 0, reinterpret_cast<const unsigned char*>(pText), length);
            *pError = text ? reinterpret_cast<const char*>(text) : "parse error";
            if (text)
                yajl_free_error(parser, text);
        }
    }
    yajl_free(parser);
    return ok;
}
