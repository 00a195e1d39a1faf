// libFuzzer target of the authentication service's documents: the input is read as the "token"
// document and as an account service's document. Only string members become texts, and only
// members holding a signed 32-bit integer become decimal fields: every field must be found again
// in the input, parsed on its own, as such a member (the last usable one of its name); a token is the
// first member of its name, when that holds a string. With
// AUTH_ANSWER_FUZZ_SEEDS=<folder> set, seeds are first written there: documents as the tests' fake
// web services answer them.

#include "FuzzSupport.h"
#include "network/CredentialStore.h"
#include "network/NetworkStartUp.h"

#include <rapidjson/document.h>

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
    document.Parse(text.c_str(), text.length());
    const bool isObject = !document.HasParseError() && document.IsObject();

    String account("x");
    String urlToken("x");
    String cohort("x");
    if (ReadTokenDocument(text, account, urlToken, cohort) != isObject)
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

    const Map<String, String> fields = ReadServiceFields(text);
    if (!isObject && !fields.empty())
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
