#pragma once

// JSONTextParser: parses a whole JSON text through yajl the way the JSON meta stream has always read
// documents: comments allowed, strings not checked for UTF-8, integers as signed 32-bit values (a
// larger integer is an error, as "integer overflow"). Nesting deeper than kMaxDepth is refused so
// that a hostile text cannot build a tree too deep to walk.

#include <cstddef>
#include <cstdint>

class String;

class JSONTextParser
{
public:
    static constexpr int32_t kMaxDepth = 512;

    // The receiver of the parse events; a false result stops the parse as an error.
    struct Handler
    {
        virtual ~Handler() = default;
        // A null value; readers that keep no nulls take the default.
        virtual bool OnNull() { return true; }
        virtual bool OnBool(bool value) = 0;
        virtual bool OnInt32(int32_t value) = 0;
        virtual bool OnDouble(double value) = 0;
        virtual bool OnString(const char* pText, size_t length) = 0;
        virtual bool OnKey(const char* pText, size_t length) = 0;
        virtual bool OnStartObject() = 0;
        virtual bool OnEndObject() = 0;
        virtual bool OnStartArray() = 0;
        virtual bool OnEndArray() = 0;
    };

    // True when the whole text is one valid JSON value; otherwise false with a description of the
    // first error in *pError (when given).
    static bool Parse(const char* pText, size_t length, Handler& handler, String* pError);
};
