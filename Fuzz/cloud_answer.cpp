// libFuzzer target of the cloud sync answer reader: the first bytes set up a location (its kind,
// request id, request kind and up to three file records in chosen states), the rest is the answer
// text. A refused answer leaves every record as it was; an accepted one leaves only file names that
// are one plain path component and, for every file the answer named a download, a server hash of 32
// lower-case hexadecimal digits (staged downloads are named by it). With CLOUD_ANSWER_FUZZ_SEEDS=<folder>
// set, seeds are first written there: answers as the service writes them.

#include "FuzzSupport.h"
#include "network/NetworkStartUp.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "resources/ResourceDirectory.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr size_t kSetUpBytes = 4;
const char* const kRecordNames[] = {"a", "save.dat", "b"};

void WriteSeeds(const char* folder)
{
    const std::string answers[] = {
        "{\"location\":\"L\",\"requestid\":1,\"status\":\"success\",\"errors\":0,\"conflicts\":0,\"numfiles\":1,"
        "\"type\":\"userdatasync\",\"files\":[{\"filename\":\"save.dat\",\"action\":\"download\",\"serverhash\":"
        "\"6f5902ac237024bdd0c176cb93063dc4\",\"serversize\":12,\"downloadurl\":\"http://127.0.0.1/f\"}]}",
        "{\"location\":\"L\",\"status\":\"success\",\"errors\":0,\"conflicts\":1,\"numfiles\":2,\"type\":"
        "\"contentdlc\","
        "\"files\":[{\"filename\":\"a\",\"action\":\"conflict\",\"uploadurl\":\"u\"},{\"filename\":\"../x\"}]}",
        "{\"location\":\"L\",\"status\":\"success\",\"errors\":0,\"conflicts\":0,\"numfiles\":0,\"type\":\"toolsync\"}",
    };
    int index = 0;
    for (const std::string& answer : answers)
    {
        std::vector<uint8_t> bytes = {1, 1, 1, 0x15};
        bytes.insert(bytes.end(), answer.begin(), answer.end());
        WriteSeedBytes(folder, index++, ".bin", bytes);
    }
}

// Every field of every record, as one text.
std::string Snapshot(const CloudLocation& location)
{
    std::string text = std::to_string(location.mKind) + "|" + std::to_string(location.mFlags) + "|";
    for (const auto& [name, file] : location.mFiles)
    {
        const String* texts[] = {&name,
                                 &file.mFileName,
                                 &file.mHash,
                                 &file.mPrevHash,
                                 &file.mSavedPrevHash,
                                 &file.mServerHash,
                                 &file.mUploadURL,
                                 &file.mDownloadURL,
                                 &file.mHandlerID};
        for (const String* value : texts)
            text += std::string(value->c_str(), value->length()) + ";";
        const int64_t numbers[] = {file.mSize,       file.mPrevFileTime, file.mFileTime, file.mServerFileTime,
                                   file.mServerSize, file.mLocalState,   file.mAction,   file.mState};
        for (int64_t value : numbers)
            text += std::to_string(value) + ";";
        text += "\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    if (const char* folder = std::getenv("CLOUD_ANSWER_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kSetUpBytes)
        return 0;
    CloudLocation location{String("L")};
    location.mKind = data[0] % 6;
    location.mRequestID = data[1] % 3;
    location.mRequestKind = data[2] % 4;
    // Two bits per record: absent, or present in state noaction, conflict or delete_on_server.
    const uint32_t states[] = {eCloudFileAction_NoAction, eCloudFileAction_Conflict, eCloudFileAction_DeleteOnServer};
    for (int i = 0; i < 3; ++i)
    {
        const int pick = (data[3] >> (2 * i)) & 3;
        if (pick == 0)
            continue;
        CloudFileInfo& file = location.mFiles[String(kRecordNames[i])];
        file.mFileName = kRecordNames[i];
        file.mState = states[pick - 1];
        file.mAction = static_cast<uint32_t>(i);
    }
    const std::string before = Snapshot(location);
    const String answer(reinterpret_cast<const char*>(data + kSetUpBytes), size - kSetUpBytes);
    if (!NetworkCloudSync::ReadSessionResponse(location, answer))
    {
        if (Snapshot(location) != before)
            std::abort();
        return 0;
    }
    for (const auto& [name, file] : location.mFiles)
    {
        if (!ResourceDirectory::IsPlainFileName(name) || name != file.mFileName)
            std::abort();
        // No record starts as a download: any download was named by the answer.
        if ((file.mState == eCloudFileAction_Download || file.mAction == eCloudFileAction_Download) &&
            !IsCloudHashText(file.mServerHash))
            std::abort();
    }
    return 0;
}
