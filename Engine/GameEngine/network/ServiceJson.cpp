#include "network/ServiceJson.h"

#include "core/diag/Diagnostics.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace
{

// Hands the reader's events to the document while counting how deep the open objects and arrays
// are; the reader stops at the first one past the bound.
class DepthBoundedHandler
{
public:
    explicit DepthBoundedHandler(rapidjson::Document& document) : mDocument(document) {}

    bool Null() { return mDocument.Null(); }
    bool Bool(bool value) { return mDocument.Bool(value); }
    bool Int(int value) { return mDocument.Int(value); }
    bool Uint(unsigned value) { return mDocument.Uint(value); }
    bool Int64(int64_t value) { return mDocument.Int64(value); }
    bool Uint64(uint64_t value) { return mDocument.Uint64(value); }
    bool Double(double value) { return mDocument.Double(value); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return mDocument.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy)
    {
        return mDocument.String(text, length, copy);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return mDocument.Key(text, length, copy); }
    bool StartObject() { return Enter() && mDocument.StartObject(); }
    bool EndObject(rapidjson::SizeType members)
    {
        --mDepth;
        return mDocument.EndObject(members);
    }
    bool StartArray() { return Enter() && mDocument.StartArray(); }
    bool EndArray(rapidjson::SizeType elements)
    {
        --mDepth;
        return mDocument.EndArray(elements);
    }

    bool mbTooDeep = false;

private:
    bool Enter()
    {
        if (++mDepth <= kMaxServiceJsonDepth)
            return true;
        mbTooDeep = true;
        return false;
    }

    rapidjson::Document& mDocument;
    int32_t mDepth = 0;
};

} // namespace

ServiceJsonRead ParseServiceJsonObject(rapidjson::Document& document, const char* text, size_t length)
{
    rapidjson::MemoryStream bytes(text, length);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    bool tooDeep = false;
    rapidjson::ParseResult result;
    // The document keeps the values only when the whole text was read.
    auto generate = [&](rapidjson::Document& target) {
        DepthBoundedHandler handler(target);
        rapidjson::Reader reader;
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        tooDeep = handler.mbTooDeep;
        return !result.IsError();
    };
    rapidjson::Document parsed;
    parsed.Populate(generate);
    if (tooDeep)
        return RefuseDataWith(ServiceJsonRead::TooDeep, "JSON", "a JSON text nests deeper than %d levels: refused",
                              kMaxServiceJsonDepth);
    if (result.IsError() || !parsed.IsObject())
        return ServiceJsonRead::NoObject;
    document.Swap(parsed);
    return ServiceJsonRead::Object;
}
