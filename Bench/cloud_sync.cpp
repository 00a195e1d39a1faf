// Cloud sync's hot paths beside their alternatives: the Sync request of a location of 1,000 files
// beside RapidJSON's writer writing the same object by hand in one pass, and the hash of a 64 MiB
// downloaded file (read in the engine's 1024-byte pieces through its file stream) beside OpenSSL's
// MD5 over the same file read with stdio, and beside the floor those pieces set: OpenSSL's MD5 over
// the file read with one pread per 1024 bytes.

#include "BenchScale.h"
#include "network/NetworkStartUp.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "support/TestFolderLocation.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

constexpr size_t kCloudRequestFiles = 1000;
constexpr size_t kCloudDownloadBytes = 64u << 20;
constexpr const char* kCloudBenchHash = "6f5902ac237024bdd0c176cb93063dc4";

struct CloudBenchWorld
{
    CloudBenchWorld()
    {
        StartUpToNetwork();
        location.mKind = eCloudLocationKind_UserDataSync;
        location.mRequestKind = eCloudRequestKind_Sync;
        location.mTargetLocation = Symbol("<CloudBench>");
        for (size_t i = 0; i < BenchSize(kCloudRequestFiles); ++i)
        {
            const std::string name = "save_slot_" + std::to_string(i) + ".dat";
            CloudFileInfo& file = location.mFiles[String(name.c_str())];
            file.mFileName = name.c_str();
            file.mHash = kCloudBenchHash;
            file.mPrevHash = kCloudBenchHash;
            file.mServerHash = kCloudBenchHash;
            file.mSize = 40000 + static_cast<int64_t>(i);
            file.mAction = eCloudFileAction_NoAction;
            file.mLocalState = eCloudFileLocalState_Unchanged;
        }
        std::ofstream out(folder.mPath / "download.bin", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 131 + 7);
        for (size_t written = 0; written < BenchSize(kCloudDownloadBytes); written += block.size())
            out.write(block.data(),
                      static_cast<std::streamsize>(std::min(block.size(), BenchSize(kCloudDownloadBytes))));
    }

    TempFolder folder{"cloud_bench"};
    TestFolderLocation target{folder.mPath, "<CloudBench>"};
    CloudLocation location{String("L")};
};

CloudBenchWorld& CloudWorld()
{
    static CloudBenchWorld* world = new CloudBenchWorld;
    return *world;
}

void BM_CloudSyncRequest1000_Engine(benchmark::State& state)
{
    CloudBenchWorld& world = CloudWorld();
    for (auto _ : state)
    {
        String text;
        NetworkCloudSync::BuildSessionRequest(world.location, text);
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(BM_CloudSyncRequest1000_Engine);

void WriteCloudHand(rapidjson::Writer<rapidjson::StringBuffer>& writer, const String& text)
{
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.length()));
}

void BM_CloudSyncRequest1000_RapidJSON(benchmark::State& state)
{
    CloudBenchWorld& world = CloudWorld();
    int32_t requestId = 0;
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        writer.Key("action");
        writer.String("Sync");
        writer.Key("start_sync_session");
        writer.Bool(false);
        writer.Key("disable_sync_lock");
        writer.Bool(false);
        writer.Key("disable_transactions");
        writer.Bool(false);
        writer.Key("requestid");
        writer.Int(++requestId);
        writer.Key("request");
        writer.StartObject();
        writer.Key("type");
        writer.String("userdatasync");
        writer.Key("location");
        WriteCloudHand(writer, world.location.mName);
        writer.Key("status");
        writer.String("success");
        writer.Key("numfiles");
        writer.Int(static_cast<int>(world.location.mFiles.size()));
        writer.Key("conflicts");
        writer.Int(0);
        writer.Key("errors");
        writer.Int(0);
        writer.Key("files");
        writer.StartArray();
        for (const auto& [name, file] : world.location.mFiles)
        {
            writer.StartObject();
            writer.Key("action");
            writer.String("noaction");
            writer.Key("filename");
            WriteCloudHand(writer, file.mFileName);
            writer.Key("hash");
            WriteCloudHand(writer, file.mHash);
            writer.Key("size");
            writer.Int64(file.mSize);
            writer.Key("filetime");
            writer.Int64(file.mFileTime);
            writer.Key("prevfiletime");
            writer.Int64(file.mPrevFileTime);
            writer.Key("prevhash");
            WriteCloudHand(writer, file.mPrevHash);
            writer.Key("serverhash");
            WriteCloudHand(writer, file.mServerHash);
            writer.Key("state");
            writer.String("unchanged");
            writer.EndObject();
        }
        writer.EndArray();
        writer.EndObject();
        writer.EndObject();
        String text(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(BM_CloudSyncRequest1000_RapidJSON);

void BM_CloudVerify64MiB_Engine(benchmark::State& state)
{
    CloudBenchWorld& world = CloudWorld();
    CloudFileInfo file;
    file.mFileName = "download.bin";
    const Ptr<ResourceConcreteLocation> target(&world.target);
    for (auto _ : state)
    {
        const String hash = NetworkCloudSyncFileManager::ComputeFileHash(file, target);
        benchmark::DoNotOptimize(hash.length());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BenchSize(kCloudDownloadBytes)));
}
BENCHMARK(BM_CloudVerify64MiB_Engine)->Unit(benchmark::kMillisecond);

void BM_CloudVerify64MiB_OpenSSL(benchmark::State& state)
{
    CloudBenchWorld& world = CloudWorld();
    const std::string path = (world.folder.mPath / "download.bin").string();
    std::vector<unsigned char> piece(1 << 16);
    for (auto _ : state)
    {
        FILE* input = std::fopen(path.c_str(), "rb");
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        for (size_t read; (read = std::fread(piece.data(), 1, piece.size(), input)) > 0;)
            EVP_DigestUpdate(context, piece.data(), read);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(context, digest, &size);
        EVP_MD_CTX_free(context);
        std::fclose(input);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BenchSize(kCloudDownloadBytes)));
}
BENCHMARK(BM_CloudVerify64MiB_OpenSSL)->Unit(benchmark::kMillisecond);

// The floor of a hash read in 1024-byte pieces: one system call per piece, nothing else.
void BM_CloudVerify64MiB_Pread1024Floor(benchmark::State& state)
{
    CloudBenchWorld& world = CloudWorld();
    const std::string path = (world.folder.mPath / "download.bin").string();
    unsigned char piece[1024];
    for (auto _ : state)
    {
        const int input = open(path.c_str(), O_RDONLY);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        off_t offset = 0;
        for (ssize_t read; (read = pread(input, piece, sizeof(piece), offset)) > 0; offset += read)
            EVP_DigestUpdate(context, piece, static_cast<size_t>(read));
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        EVP_DigestFinal_ex(context, digest, &size);
        EVP_MD_CTX_free(context);
        close(input);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BenchSize(kCloudDownloadBytes)));
}
BENCHMARK(BM_CloudVerify64MiB_Pread1024Floor)->Unit(benchmark::kMillisecond);

} // namespace
