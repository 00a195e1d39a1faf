#pragma once

// The SyncFs fixture: the request fixture (HTTP pool, booted scripts, preferences) with the fake
// web services serving SyncFs manifests and contents, and the one service set up afresh over a
// root folder of this program (the service's locations are named once per process, so every test
// uses the same folder, emptied before it).

#include "network/HttpRequestTestSupport.h"

#include "network/syncfs/SyncFsFileSystem.h"
#include "network/syncfs/SyncFsService.h"
#include "os/MD5.h"
#include "resources/ResourceDirectory.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace syncfs_test
{

inline std::string Md5Of(const std::string& bytes)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : digest)
    {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

struct ServedFile
{
    std::string name;
    std::string bytes;
    std::string path; // of its content on the fake; empty: named after its MD5 text
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class SyncFsThreadedTest : public HttpRequestTest
{
protected:
    void SetUp() override
    {
        HttpRequestTest::SetUp();
        Prefs().SetKeyValue(Symbol(SyncFs::kBaseAddressPreference), String(mServices.SyncFsBaseUrl().c_str()));
        std::error_code error;
        for (const char* folder : {"Data", "Temp", "Meta"})
        {
            std::filesystem::remove_all(Root() / folder, error);
            std::filesystem::create_directories(Root() / folder);
        }
        ResourceDirectory::RefreshAll();
        SetSyncFsCancel(false);
        Service().InitializeAt(String((Root().string() + "/").c_str()));
        ASSERT_TRUE(Service().GetMetaLocation());
        Run("done = {} function OnDone(ok, err) done[#done + 1] = tostring(ok) .. ':' .. tostring(err) end");
    }
    void TearDown() override
    {
        Service().Shutdown();
        Service().mRequests.Truncate(0);
        SetSyncFsApplyStepHook(nullptr);
        HttpRequestTest::TearDown();
    }

    static SyncFs::Service& Service() { return SyncFs::GetSyncFs(); }
    static const std::filesystem::path& Root()
    {
        static const TempFolder folder("syncfs");
        return folder.mPath;
    }
    static std::filesystem::path DataFile(const std::string& fileSystem, const std::string& name)
    {
        return Root() / "Data" / fileSystem / name;
    }
    static std::filesystem::path MetaFile(const std::string& name) { return Root() / "Meta" / name; }
    static std::filesystem::path TempFile(const std::string& name) { return Root() / "Temp" / name; }

    // The manifest of the files, each content served on the fake.
    std::string ServeManifest(const std::string& fileSystem, const std::vector<ServedFile>& files,
                              const std::string& etag)
    {
        std::string json = "{\"fsk\":\"" + fileSystem + "\",\"objects\":[";
        for (size_t i = 0; i < files.size(); ++i)
        {
            const ServedFile& file = files[i];
            const std::string md5 = Md5Of(file.bytes);
            const std::string url = mServices.PutSyncFsContent(file.path.empty() ? md5 : file.path, file.bytes);
            json += (i == 0 ? "" : ",") + std::string("{\"name\":\"") + file.name + "\",\"url\":\"" + url +
                    "\",\"md5\":\"" + md5 + "\",\"content-length\":" + std::to_string(file.bytes.size()) + "}";
        }
        json += "]}";
        mServices.PutSyncFsManifest(fileSystem, json, etag);
        return json;
    }

    // Queues a refresh and serves it to its end: started, downloaded, finished, calls run.
    void Refresh(const std::string& fileSystem, const std::string& progress = "")
    {
        Service().StartAsync(String(fileSystem.c_str()), String("OnDone"), String(progress.c_str()));
        ServeJobs();
    }
    void ServeJobs()
    {
        Service().Update();
        while (Service().IsJobRunning())
        {
            Service().mJob.mEnded.Wait();
            Service().Update();
        }
        RunQueuedScriptCalls(GetLuaState());
    }
    std::vector<std::string> Completions()
    {
        std::vector<std::string> texts;
        const int count = std::stoi(Global("#done"));
        for (int i = 1; i <= count; ++i)
            texts.push_back(Global(("done[" + std::to_string(i) + "]").c_str()));
        return texts;
    }
    std::vector<FakeHttpRequest> ManifestRequests() const { return mServices.SyncFsRequests("/1/syncfs/"); }
    std::vector<FakeHttpRequest> ContentRequests(const std::string& path) const
    {
        return mServices.SyncFsRequests("/syncfs-content/" + path);
    }

    FakeWebServices mServices;
};

} // namespace syncfs_test
