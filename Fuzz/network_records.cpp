// libFuzzer target of the network resources' records: a byte program of uploads under short names
// (colons among them), removals, and completions of requests carrying some of the unsent records,
// answered by a transfer failure, a manifest of per-document results or a body the parser refuses.
// After every step the item keys of the outgoing records are unique, every "OUT_" file of the
// "<Temp>/" folder belongs to an outgoing record of its name, and a completion ends exactly the
// records it carried; at the end of an input the manager shuts down and no file is left.
// With NETWORK_RECORDS_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "network/HttpRequest.h"
#include "network/NetworkDocumentCache.h"
#include "network/NetworkResources.h"
#include "network/NetworkStartUp.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "streams/DataStream.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

std::filesystem::path gFolder;
Ptr<ResourceConcreteLocation> gTemp;
const char* const kNames[] = {"doc", "page", "a", "doc:1", "b:"};
constexpr int kNameCount = 5;

std::vector<NetworkResourceInfo*> Outgoing(NetworkResources& manager)
{
    std::vector<NetworkResourceInfo*> records;
    for (int i = 0; i < kNameCount; ++i)
    {
        NetworkResourceSet found;
        manager.CollectRecords(String(kNames[i]), true, found);
        for (const Ptr<NetworkResourceInfo>& record : found)
            records.push_back(record.Get());
    }
    return records;
}

void CheckInvariants(NetworkResources& manager)
{
    std::set<std::string> keys;
    std::set<std::string> names;
    for (NetworkResourceInfo* record : Outgoing(manager))
    {
        if (!keys.insert(manager.GetItemKey(*record).c_str()).second)
            std::abort();
        if (record->mName.find(':') != String::npos)
            std::abort();
        names.insert(record->mName.c_str());
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(gFolder, error))
    {
        const std::string file = entry.path().filename().string();
        if (file.rfind("OUT_", 0) == 0 && names.count(file.substr(4)) == 0)
            std::abort();
    }
}

bool Upload(NetworkResources& manager, const char* name)
{
    Ptr<DataStream> source =
        gTemp->Open(Symbol("source.json"), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    return manager.UploadJSON(source, String(name), true, nullptr, nullptr);
}

// A request carrying the unsent records the mask picks, completed with the given answer.
void Complete(NetworkResources& manager, uint8_t mask, uint8_t answer)
{
    auto* documents = new NetworkDocumentCache;
    std::vector<NetworkResourceInfo*> carried;
    int bit = 0;
    for (NetworkResourceInfo* record : Outgoing(manager))
    {
        if ((record->mFlags & eNetworkResource_Sent) != 0 || ((mask >> (bit++ % 8)) & 1) == 0)
            continue;
        if (!documents->AddDocument(manager.GetItemKey(*record), String("{}")))
            std::abort();
        record->mFlags |= eNetworkResource_Sent;
        carried.push_back(record);
    }
    if (documents->GetDocuments().size() != carried.size())
        std::abort();
    auto* context = new NetworkResourceRequest;
    context->mpDocuments = documents;
    HttpAsyncRequest request(String(), String(), nullptr, nullptr, 2, String(), 1, nullptr);
    if (answer % 3 == 0)
        request.mResult.mError = "Http Status: 500";
    else if (answer % 3 == 1)
    {
        request.mResult.mResponseHeaders[String("X-VHG-itemKey")] = String("K");
        String body("{\"Kmanifest\":{\"doclist\":[");
        bool first = true;
        for (const auto& [key, document] : documents->GetDocuments())
        {
            body += first ? "" : ",";
            first = false;
            body += String("{\"doc\":\"") + key + "\",\"result\":\"" + ((answer & 4) ? "failed" : "success") + "\"}";
        }
        body += "]}}";
        request.mResult.mBody = body;
    }
    NetworkResources::OnUploadRequestComplete(&request, context);
}

void WriteSeeds(const char* folder)
{
    const std::vector<std::vector<uint8_t>> seeds = {
        {0, 0, 0, 0, 2, 0xFF, 1},
        {0, 1, 0, 0, 0, 3, 1, 0, 2, 0x01, 0, 0, 4},
        {0, 0, 0, 1, 0, 0, 2, 0x02, 5, 1, 1, 2, 0xFF, 3},
    };
    for (size_t i = 0; i < seeds.size(); ++i)
        WriteSeedBytes(folder, static_cast<int>(i), ".bin", seeds[i]);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    char pattern[] = "/tmp/fuzz_network_records_XXXXXX";
    RequireFuzzSetUp(mkdtemp(pattern) != nullptr, "temporary folder");
    gFolder = pattern;
    std::ofstream(gFolder / "source.json", std::ios::binary) << "{\"v\":1}";
    gTemp = ResourceConcreteLocation_Directory::Create(Symbol(NetworkDocumentCache::kTempLocationName), String(pattern),
                                                       false);
    RequireFuzzSetUp(static_cast<bool>(gTemp), "\"<Temp>/\" location");
    if (const char* folder = std::getenv("NETWORK_RECORDS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NetworkResources::Initialize();
    NetworkResources& manager = *GetNetworkResources();
    for (size_t i = 0; i + 1 < size && i < 512; i += 2)
    {
        const uint8_t op = data[i] % 3;
        const uint8_t arg = data[i + 1];
        if (op == 0)
        {
            const char* name = kNames[arg % kNameCount];
            const bool made = Upload(manager, name);
            if (made == (std::string(name).find(':') != std::string::npos))
                std::abort();
        }
        else if (op == 1)
        {
            std::vector<NetworkResourceInfo*> records = Outgoing(manager);
            if (!records.empty())
                manager.RemoveRecord(records[arg % records.size()], true);
        }
        else
        {
            const uint8_t answer = i + 2 < size ? data[i + 2] : 0;
            const size_t before = Outgoing(manager).size();
            size_t unsentPicked = 0;
            int bit = 0;
            for (NetworkResourceInfo* record : Outgoing(manager))
                if ((record->mFlags & eNetworkResource_Sent) == 0 && ((arg >> (bit++ % 8)) & 1) != 0)
                    ++unsentPicked;
            Complete(manager, arg, answer);
            if (Outgoing(manager).size() != before - unsentPicked)
                std::abort();
            ++i;
        }
        CheckInvariants(manager);
    }
    NetworkResources::Shutdown();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(gFolder, error))
        if (entry.path().filename().string().rfind("OUT_", 0) == 0)
            std::abort();
    return 0;
}
