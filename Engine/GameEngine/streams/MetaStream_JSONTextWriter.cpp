#include "streams/MetaStream_JSONTextWriter.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include <yajl/yajl_gen.h>

#include "core/text/Base64.h"

JSONTextWriter::JSONTextWriter(size_t initialCapacity)
{
    mpData = new (std::nothrow) char[initialCapacity ? initialCapacity : 1];
    mCapacity = mpData ? (initialCapacity ? initialCapacity : 1) : 0;
    mbFailed = !mpData;
    mGen = yajl_gen_alloc(nullptr);
    if (!mGen)
    {
        mbFailed = true;
        return;
    }
    yajl_gen_config(mGen, yajl_gen_beautify, 0);
    yajl_gen_config(mGen, yajl_gen_validate_utf8, 0);
    yajl_gen_config(mGen, yajl_gen_escape_solidus, 1);
    yajl_gen_config(mGen, yajl_gen_print_callback, &JSONTextWriter::Print, static_cast<void*>(this));
}

JSONTextWriter::~JSONTextWriter()
{
    if (mGen)
        yajl_gen_free(mGen);
    delete[] mpData;
}

bool JSONTextWriter::Grow(size_t extra)
{
    if (mbFailed)
        return false;
    size_t capacity = mCapacity ? mCapacity : 1;
    while (capacity - mSize < extra)
    {
        if (capacity > (SIZE_MAX >> 1))
        {
            mbFailed = true;
            return false;
        }
        capacity *= 2;
    }
    char* data = new (std::nothrow) char[capacity];
    if (!data)
    {
        mbFailed = true;
        return false;
    }
    if (mSize)
        std::memcpy(data, mpData, mSize);
    delete[] mpData;
    mpData = data;
    mCapacity = capacity;
    return true;
}

void JSONTextWriter::Raw(const char* pText, size_t length)
{
    if (mCapacity - mSize < length && !Grow(length))
        return;
    std::memcpy(mpData + mSize, pText, length);
    mSize += length;
}

void JSONTextWriter::Print(void* pContext, const char* pText, size_t length)
{
    static_cast<JSONTextWriter*>(pContext)->Raw(pText, length);
}

void JSONTextWriter::String(const char* pText, size_t length)
{
    if (!mGen)
        return;
    // Texts of digits only (every key) need no escaping: the common case skips the generator.
    size_t i = 0;
    while (i < length && pText[i] >= '0' && pText[i] <= '9')
        ++i;
    if (i == length)
    {
        if (mCapacity - mSize < length + 2 && !Grow(length + 2))
            return;
        mpData[mSize++] = '"';
        std::memcpy(mpData + mSize, pText, length);
        mSize += length;
        mpData[mSize++] = '"';
        return;
    }
    yajl_gen_string(mGen, reinterpret_cast<const unsigned char*>(pText), length);
    yajl_gen_reset(mGen, nullptr);
}

void JSONTextWriter::Bool(bool value)
{
    if (!mGen)
        return;
    yajl_gen_bool(mGen, value ? 1 : 0);
    yajl_gen_reset(mGen, nullptr);
}

void JSONTextWriter::Int32(int32_t value)
{
    if (!mGen)
        return;
    char text[16];
    char* end = text + sizeof(text);
    char* p = end;
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do
    {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *--p = '-';
    yajl_gen_number(mGen, p, static_cast<size_t>(end - p));
    yajl_gen_reset(mGen, nullptr);
}

void JSONTextWriter::Double(double value)
{
    if (!mGen)
        return;
    if (std::isnan(value))
    {
        String("NaN", 3);
        return;
    }
    if (std::isinf(value))
    {
        if (value > 0)
            String("Infinity", 8);
        else
            String("-Infinity", 9);
        return;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof(text), "%g", value);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(text))
    {
        mbFailed = true;
        return;
    }
    yajl_gen_number(mGen, text, static_cast<size_t>(length));
    yajl_gen_reset(mGen, nullptr);
}

void JSONTextWriter::Base64(const void* pData, uint32_t length)
{
    if (length == 0)
    {
        Raw("\"\"", 2);
        return;
    }
    char* text = Base64Encode(pData, length);
    if (!text)
    {
        mbFailed = true;
        return;
    }
    const size_t textLength = 4 * ((static_cast<size_t>(length) + 2) / 3);
    // The base64 alphabet holds '/', which the generator escapes like any other string.
    yajl_gen_string(mGen, reinterpret_cast<const unsigned char*>(text), textLength);
    yajl_gen_reset(mGen, nullptr);
    delete[] text;
}
