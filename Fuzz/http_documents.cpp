// libFuzzer target of the web services' multi-document answers: the first byte gives the length of
// the item key (0 to 31), the key's bytes follow, the rest is the answer's body, handed to a
// document cache (holding one document of its own) through ParseManifest. The error must be one of
// the parser's four results; every file written must sit in the "<Temp>/" folder under "IN_"
// followed by one plain path component; every document marked received must read back.
// With HTTP_DOCUMENTS_FUZZ_SEEDS=<folder> set, seeds are first written there: answers as the
// tests' fake web services write them.

#include "FuzzSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "network/NetworkDocumentCache.h"
#include "network/NetworkStartUp.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "support/network/FakeWebServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

std::filesystem::path gFolder;
Ptr<ResourceConcreteLocation> gTemp;

std::vector<uint8_t> Seed(const std::string& key, const std::string& body)
{
    std::vector<uint8_t> bytes{static_cast<uint8_t>(key.size())};
    bytes.insert(bytes.end(), key.begin(), key.end());
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

void WriteSeeds(const char* folder)
{
    const std::string bodies[] = {
        FakeWebServices::MultiDocumentBody("K1", {{"token", "{\"account\":\"T\",\"urltoken\":\"U\"}"},
                                                  {"steam", "{\"id\":\"7\",\"level\":3}", "busy"}}),
        FakeWebServices::MultiDocumentBody("item-2", {{"doc", "1"}, {"gone", "[]", ""}}),
        FakeWebServices::MultiDocumentBody("K", {}),
        "{\"Kdoc\":1,\"Kmanifest\":{}}",
        "{\"Kdoc\":1}",
        "{\"K../x\":1,\"Kmanifest\":{}}",
    };
    const char* keys[] = {"K1", "item-2", "K", "K", "K", "K"};
    for (int i = 0; i < 6; ++i)
        WriteSeedBytes(folder, i, ".bin", Seed(keys[i], bodies[i]));
}

bool IsPlainComponent(const std::string& name)
{
    return !name.empty() && name.size() <= NetworkDocumentCache::kMaxReceivedNameBytes && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    char pattern[] = "/tmp/fuzz_http_documents_XXXXXX";
    RequireFuzzSetUp(mkdtemp(pattern) != nullptr, "temporary folder");
    gFolder = pattern;
    gTemp = ResourceConcreteLocation_Directory::Create(Symbol(NetworkDocumentCache::kTempLocationName), String(pattern),
                                                       false);
    RequireFuzzSetUp(static_cast<bool>(gTemp), "\"<Temp>/\" location");
    if (const char* folder = std::getenv("HTTP_DOCUMENTS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t keyLength = std::min<size_t>(data[0] % 32, size - 1);
    const String key(reinterpret_cast<const char*>(data) + 1, keyLength);
    const String body(reinterpret_cast<const char*>(data) + 1 + keyLength, size - 1 - keyLength);
    {
        NetworkDocumentCache cache;
        if (!cache.AddDocument(String("sent"), String("{}")))
            std::abort();
        String error;
        cache.ParseManifest(error, body, key);
        if (!(error.empty() || error == "Parse Error" || error == "Missing Body" || error == "Missing Manifest"))
            std::abort();
        for (const auto& [name, document] : cache.GetDocuments())
        {
            if (!(document->mFlags & eNetworkDocument_Received))
                continue;
            if (!IsPlainComponent(std::string(name.c_str(), name.length())) ||
                !(document->mAddress.mName == String("IN_") + name))
                std::abort();
            String text;
            if (!cache.ReadDocument(name, text).empty())
                std::abort();
        }
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(gFolder, error))
    {
        const std::string file = entry.path().filename().string();
        if (!entry.is_regular_file() || file.rfind("IN_", 0) != 0 || !IsPlainComponent(file.substr(3)))
            std::abort();
        gTemp->Delete(Symbol(file.c_str()));
    }
    return 0;
}
