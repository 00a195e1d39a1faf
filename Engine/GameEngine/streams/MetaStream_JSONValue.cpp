#include "streams/MetaStream_JSONValue.h"

#include "streams/MetaStream_JSONTextParser.h"

const char* MetaStream_JSON::Value::Text(uint32_t* pLength)
{
    if (mbEscaped)
    {
        mByteCount = static_cast<uint32_t>(JSONTextParser::Unescape(mpBytes, mByteCount, mpBytes));
        mbEscaped = false;
    }
    *pLength = mByteCount;
    return mpBytes;
}
