// libFuzzer target of the authentication service's documents: the input is read as the "token"
// document and as an account service's document. Only string members become texts, and only
// members holding a signed 32-bit integer become decimal fields: every field must be found again
// in the input, parsed on its own, as such a member (the last usable one of its name); a token is the
// first member of its name, when that holds a string. A text nesting deeper than the bound gives
// nothing and is refused as such. With AUTH_ANSWER_FUZZ_SEEDS=<folder> set, seeds are first written
// there: documents as the tests' fake web services answer them.

#include "FuzzSupport.h"
#include "network/CredentialStore.h"
#include "network/NetworkStartUp.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdlib>
#include <string>

namespace
{

void WriteSeeds(const char* folder)
{
    const std::string documents[] = {
        "{\"account\":\"T\",\"urltoken\":\"U\",\"customercohort\":\"C\"}",
        "{\"count\":5,\"x\":2.5,\"y\":true,\"z\":\"s\",\"n\":null}",
        "{\"big\":2147483648,\"low\":-2147483648,\"id\":\"1\",\"id\":\"2\"}",
        "[\"T\"]",
        "{\"a\\u0000b\":\"q\\\"\\\\\",\"o\":{\"p\":1},\"l\":[1]}",
        "{\"deep\":" + std::string(kMaxServiceJsonDepth, '[') + std::string(kMaxServiceJsonDepth, ']') + "}",
    };
    int index = 0;
    for (const std::string& document : documents)
        WriteSeedBytes(folder, index++, ".json", std::vector<uint8_t>(document.begin(), document.end()));
}

// The last member of that name holding a string or a 32-bit integer, or null.
const rapidjson::Value* LastFieldMember(const rapidjson::Value& object, const String& name)
{
    const rapidjson::Value* found = nullptr;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it)
        if (String(it->name.GetString(), it->name.GetStringLength()) == name &&
            (it->value.IsString() || it->value.IsInt()))
            found = &it->value;
    return found;
}

// How deep the text's objects and arrays nest, read without recursion (0 when it is no JSON).
int32_t NestingDepth(const String& text)
{
    struct Counter : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Counter>
    {
        bool StartObject() { return Enter(); }
        bool EndObject(rapidjson::SizeType) { return --depth >= 0; }
        bool StartArray() { return Enter(); }
        bool EndArray(rapidjson::SizeType) { return --depth >= 0; }
        bool Enter()
        {
            deepest = ++depth > deepest ? depth : deepest;
            return true;
        }
        int32_t depth = 0;
        int32_t deepest = 0;
    } counter;
    rapidjson::MemoryStream bytes(text.c_str(), text.length());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    rapidjson::Reader reader;
    return reader.Parse<rapidjson::kParseIterativeFlag>(stream, counter).IsError() ? 0 : counter.deepest;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    if (const char* folder = std::getenv("AUTH_ANSWER_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const String text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.length());
    const bool isJson = !document.HasParseError();
    // A text nesting past the bound is refused whole; within it, the reader sees what any JSON
    // reader sees.
    const bool tooDeep = isJson && NestingDepth(text) > kMaxServiceJsonDepth;
    const bool isObject = isJson && !tooDeep && document.IsObject();

    String account("x");
    String urlToken("x");
    String cohort("x");
    const ServiceJsonRead tokenRead = ReadTokenDocument(text, account, urlToken, cohort);
    if ((tokenRead == ServiceJsonRead::Object) != isObject || (tooDeep && tokenRead != ServiceJsonRead::TooDeep))
        std::abort();
    const std::pair<const char*, const String*> tokens[] = {
        {"account", &account}, {"urltoken", &urlToken}, {"customercohort", &cohort}};
    for (const auto& [name, value] : tokens)
    {
        if (!isObject)
        {
            if (!value->empty())
                std::abort();
            continue;
        }
        auto member = document.FindMember(name);
        const bool text = member != document.MemberEnd() && member->value.IsString();
        if (value->empty() ? text && member->value.GetStringLength() != 0
                           : !text || *value != String(member->value.GetString(), member->value.GetStringLength()))
            std::abort();
    }

    Map<String, String> fields;
    const ServiceJsonRead fieldsRead = ReadServiceFields(text, fields);
    if (fieldsRead != tokenRead || (!isObject && !fields.empty()))
        std::abort();
    for (const auto& [name, value] : fields)
    {
        const rapidjson::Value* member = LastFieldMember(document, name);
        if (member == nullptr)
            std::abort();
        if (member->IsString())
        {
            if (value != String(member->GetString(), member->GetStringLength()))
                std::abort();
        }
        else if (!member->IsInt() || value != String::Format("%d", member->GetInt()))
            std::abort();
    }
    return 0;
}
