// libFuzzer target of cloud sync sessions: a byte program over the user-data location "L" (three
// local save files, some present) of session starts, answers to the session request in flight
// (accepted with any file actions the program picks, busy 1823/1824, lockout 1830/1832, another
// code, no document of the location, an HTTP status, a transport error, a document that is no
// answer, a body that does not split), the running transfer's outcome (done, failed, locked out, a
// wrong copy, stopped by the progress function), conflict resolutions, a cancel, an erase of the
// location and waits of the injected clock that let a busy Commit go again.
//
// Nothing leaves the process: the "HTTP" pool is replaced by one that only keeps its work items,
// and the program decides when each runs and what it receives. A session request is answered as
// the HTTP layer would fill its result; a transfer writes what a download would have received.
// The main thread's queue, the manager's update and the transfer queue's update run after every step.
//
// Checked after every step: each session (a start or a resolution that returned true) is reported
// at most once, and at the end, once every request and transfer has been answered, exactly once
// unless its location was erased; a start while the session runs (after a preparation, as scripts
// do) is refused; a failed report has a detail and a successful one none; every staged download
// that leaves the transfer folder has been moved to its file (the file holds the staged bytes),
// except a wrong copy or one received for an erased location, which is deleted as its transfer
// ends (a wrong one never becomes its file) unless the location made since then downloads the same
// server copy (that session takes it over); a successful report leaves none of its session's
// staged files that the location still names as its files' downloads, and no delete marker of a
// file the location lists; an erase leaves no delete marker and none of the staged copies its
// records named.
// With CLOUD_SESSION_OPS_FUZZ_SEEDS=<folder> set, seeds are first written there.

#include "FuzzSupport.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/EngineClock.h"
#include "core/diag/EventLogger.h"
#include "core/jobs/MTQueuedActionQueue.h"
#include "core/thread/ThreadPool.h"
#include "network/HttpRequest.h"
#include "network/NetworkDocumentCache.h"
#include "network/NetworkStartUp.h"
#include "network/ServiceHeaders.h"
#include "network/cloud/CloudSyncRecords.h"
#include "network/cloud/NetworkCloudSync.h"
#include "network/cloud/NetworkCloudSyncFileManager.h"
#include "os/MD5.h"
#include "resources/ResourceConcreteLocation_Directory.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStreamOp.h"
#include "support/network/FakeWebServices.h"

#include <rapidjson/document.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The "HTTP" pool of the target: work items wait until the program runs them, on this thread.
class HeldThreadPool final : public ThreadPool
{
public:
    struct Item
    {
        WorkItemFunction function;
        void* data;
    };
    int32_t GetIdleThreadCount() override { return 1; }
    int32_t GetPriority() override { return 0; }
    int32_t GetThreadCount() override { return 1; }
    bool SetPriority(int32_t) override { return true; }
    bool SetThreadCount(int32_t, uint32_t) override { return true; }
    void SetThreadScratchSize(int32_t) override {}
    bool AddToBatch(ThreadPoolBatch&, WorkItemFunction, void*) override { return false; }
    bool QueueWorkItem(WorkItemFunction function, void* data) override
    {
        mItems.push_back(Item{function, data});
        return true;
    }
    void SubmitBatch(ThreadPoolBatch&) override {}
    void Pause() override {}
    void Resume() override {}

    // The oldest session request or transfer; false when none waits.
    bool Take(bool request, Item& out)
    {
        for (auto it = mItems.begin(); it != mItems.end(); ++it)
            if ((it->function == &RunHttpAsyncRequest) == request)
            {
                out = *it;
                mItems.erase(it);
                return true;
            }
        return false;
    }
    bool Has(bool request) const
    {
        for (const Item& item : mItems)
            if ((item.function == &RunHttpAsyncRequest) == request)
                return true;
        return false;
    }

private:
    std::deque<Item> mItems;
};

// Made once; the pool table owns it from then on (a shutdown may delete pool 0).
HeldThreadPool* gPool = nullptr;
std::filesystem::path gUserFolder;
std::filesystem::path gNetFolder;
Ptr<ResourceConcreteLocation> gUser;
Ptr<ResourceConcreteLocation> gSpace;
Ptr<ResourceConcreteLocation> gTemp; // where the document cache keeps the answer's documents

uint64_t gClockNow = 1;
uint64_t FuzzClock()
{
    return gClockNow;
}
constexpr uint64_t kTicksPerSecond = 1000000;

const char* const kFileNames[] = {"a.dat", "b.dat", "c.dat"};
const char* const kServerOnlyName = "s.dat";
// Local and server contents; the server names its copies by their MD5.
const char* const kContents[] = {"hello world\n", "second file!", "third"};
constexpr int kContentCount = 3;
std::string gContentHash[kContentCount];

std::string Md5Text(const std::string& bytes)
{
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint8_t digest[MD5_DIGEST_SIZE];
    MD5Final(digest, &context);
    const String text = String::ToHex(digest, sizeof(digest));
    return std::string(text.c_str(), text.length());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The model: sessions and what each must hear.
struct Session
{
    int reports = 0;
    bool erased = false;
};
std::vector<Session> gSessions;
int gActive = -1;     // the session whose report is awaited
bool gPaused = false; // the last report named a conflict
bool gCancel = false; // what the progress function answers

// A staged download: its bytes, the file it becomes and the session that received it. A doomed copy
// (one that fails its check, or one a transfer wrote for an erased location) must go once its
// transfer is finished; a wrong one never becomes its file.
struct Staged
{
    std::string bytes;
    std::string target;
    int session = -1;
    bool doomed = false;
};
std::map<std::string, Staged> gStaged; // by staged file name

[[noreturn]] void Fail(const char* why)
{
    std::fprintf(stderr, "cloud_session_ops: %s\n", why);
    std::abort();
}

void CheckStagedFiles(bool successOf, int session);

void OnComplete(CloudLocation*, bool, bool lockout, bool, bool, bool conflict, bool failed, const String& detail,
                void* userData)
{
    const int index = static_cast<int>(reinterpret_cast<intptr_t>(userData)) - 1;
    if (index < 0 || index >= static_cast<int>(gSessions.size()))
        Fail("a report for no session");
    Session& session = gSessions[static_cast<size_t>(index)];
    if (++session.reports > 1)
        Fail("a session reported twice");
    if (failed == detail.empty())
        Fail("a failed report without detail, or a detail without failure");
    if (lockout && !failed)
        Fail("a lockout that did not fail");
    if (index == gActive)
    {
        gActive = -1;
        gPaused = conflict && !session.erased;
    }
    if (!failed && !conflict && !session.erased)
        CheckStagedFiles(true, index);
}

bool OnProgress(CloudLocation*, bool, int64_t, int64_t, void*)
{
    return gCancel;
}

void* SessionData(int index)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(index + 1));
}

int NewSession()
{
    gSessions.push_back(Session{});
    return static_cast<int>(gSessions.size()) - 1;
}

// Whether the location still names the staged file as its file's download (a Commit answer may
// name another server copy, whose staged file is then the one moved).
bool StillNamesStaged(const std::string& staged, const std::string& target)
{
    const CloudLocation* location = GetNetworkCloudSync()->FindLocation(String("L"));
    if (location == nullptr)
        return false;
    const auto found = location->mFiles.find(String(target.c_str()));
    if (found == location->mFiles.end() || found->second.mAction != eCloudFileAction_Download)
        return false;
    const String name = NetworkCloudSyncFileManager::StagingName(found->second);
    return staged == std::string(name.c_str(), name.length());
}

// Staged files that left the transfer folder were moved into place; after a successful report none
// of that session's staged files is left, nor any delete marker.
void CheckStagedFiles(bool successOf, int session)
{
    for (auto it = gStaged.begin(); it != gStaged.end();)
    {
        const std::filesystem::path path = gNetFolder / it->first;
        if (std::filesystem::exists(path))
        {
            if (it->second.doomed)
                Fail("a refused or orphaned download stayed staged");
            if (successOf && it->second.session == session && StillNamesStaged(it->first, it->second.target))
                Fail("a committed session left a staged download");
            ++it;
            continue;
        }
        // A wrong copy's bytes are no content of the service's: no file may hold them.
        const bool wrong = it->second.doomed && !it->second.bytes.empty() && it->second.bytes.back() == '?';
        if (wrong && ReadFile(gUserFolder / it->second.target) == it->second.bytes)
            Fail("a refused download became its file");
        if (!it->second.doomed && ReadFile(gUserFolder / it->second.target) != it->second.bytes)
            Fail("a staged download vanished without becoming its file");
        it = gStaged.erase(it);
    }
    // Markers of the files the committed location lists; an erased session's markers of files no
    // longer listed stay behind.
    const CloudLocation* location = successOf ? GetNetworkCloudSync()->FindLocation(String("L")) : nullptr;
    if (location != nullptr)
        for (const auto& entry : std::filesystem::directory_iterator(gNetFolder))
        {
            const std::string name = entry.path().filename().string();
            const std::string prefix = kCloudDeleteMarkerPrefix;
            if (name.rfind(prefix, 0) == 0 &&
                location->mFiles.find(String(name.substr(prefix.size()).c_str())) != location->mFiles.end())
                Fail("a committed session left a delete marker");
        }
}

NetworkCloudSync& Manager()
{
    return *GetNetworkCloudSync();
}

void Frame()
{
    MTQueuedActionQueue::RunPrimary(64);
    Manager().Update();
    if (NetworkCloudSyncFileManager* queue = GetNetworkCloudSyncFileManager())
        queue->Update();
    MTQueuedActionQueue::RunPrimary(64);
    CheckStagedFiles(false, -1);
}

void StartSession()
{
    if (gActive >= 0 && gPaused)
        return;
    Set<String> patterns;
    patterns.insert(String("*.dat"));
    if (!Manager().PrepareLocation(String("L"), eCloudLocationKind_UserDataSync, patterns))
        Fail("the location could not be prepared");
    if (gActive >= 0)
    {
        // A script starting the location again while its session runs (request, busy wait or
        // transfers in flight): refused, and the running session still hears its own answers.
        const int refused = NewSession();
        gSessions[static_cast<size_t>(refused)].reports = 1; // nothing to hear
        if (Manager().StartSync(String("L"), true, &OnComplete, SessionData(refused), &OnProgress, nullptr))
            Fail("a running session was started again");
        return;
    }
    gCancel = false;
    const int session = NewSession();
    gActive = session;
    gPaused = false;
    if (!Manager().StartSync(String("L"), true, &OnComplete, SessionData(session), &OnProgress, nullptr))
    {
        if (gSessions[static_cast<size_t>(session)].reports != 0)
            Fail("a refused start reported");
        gSessions[static_cast<size_t>(session)].reports = 1; // nothing to hear
        gActive = -1;
    }
}

void Resolve(bool keepLocal)
{
    if (gActive >= 0 || !gPaused)
        return;
    const int session = NewSession();
    gActive = session;
    if (!Manager().ResolveLocationConflict(String("L"), keepLocal, &OnComplete, SessionData(session)))
    {
        gSessions[static_cast<size_t>(session)].reports = 1;
        gActive = -1;
    }
    else
        gPaused = false;
}

enum AnswerKind
{
    eAnswerAccepted,
    eAnswerBusy1823,
    eAnswerBusy1824,
    eAnswerLockout1830,
    eAnswerLockout1832,
    eAnswerOtherCode,
    eAnswerNoDocument,
    eAnswerStatus500,
    eAnswerTransportError,
    eAnswerNotAnAnswer,
    eAnswerBrokenBody,
    eAnswerKindCount,
};

const char* const kActions[] = {"noaction", "upload", "download", "delete", "conflict", "delete_on_server"};

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The service's answer to the envelope, the files' actions taken from the program.
std::string AcceptedAnswer(const rapidjson::Value& envelope, FuzzProgram& program)
{
    int requestId = 0;
    std::string action;
    if (envelope.HasMember("requestid") && envelope["requestid"].IsInt())
        requestId = envelope["requestid"].GetInt();
    if (envelope.HasMember("action") && envelope["action"].IsString())
        action = envelope["action"].GetString();
    std::vector<std::string> files;
    if (envelope.HasMember("request") && envelope["request"].IsObject())
    {
        const rapidjson::Value& request = envelope["request"];
        if (request.HasMember("files") && request["files"].IsArray())
            for (const rapidjson::Value& file : request["files"].GetArray())
            {
                if (!file.IsObject() || !file.HasMember("filename") || !file["filename"].IsString())
                    continue;
                std::string entry = "{\"filename\":" + Quoted(file["filename"].GetString());
                // A Commit is mostly taken as it is; now and then the service names other actions.
                const uint8_t pick = program.Byte();
                const bool commit = action == "Commit";
                const char* word = commit && (pick & 0x80) == 0 ? "noaction" : kActions[pick % 6];
                const int content = (pick >> 3) % kContentCount;
                std::string serverHash = gContentHash[content];
                if (commit && std::string(word) == "noaction" && file.HasMember("hash") && file["hash"].IsString())
                    serverHash = file["hash"].GetString();
                entry += ",\"action\":" + Quoted(word) + ",\"serverhash\":" + Quoted(serverHash) +
                         ",\"serversize\":" + std::to_string(std::string(kContents[content]).size());
                entry += ",\"uploadurl\":\"http://127.0.0.1/up\",\"downloadurl\":\"http://127.0.0.1/down\"}";
                files.push_back(entry);
            }
    }
    if (action != "Commit" && (program.Byte() & 1) != 0)
        files.push_back("{\"filename\":" + Quoted(kServerOnlyName) +
                        ",\"action\":\"download\",\"serverhash\":" + Quoted(gContentHash[0]) + ",\"serversize\":" +
                        std::to_string(std::string(kContents[0]).size()) + ",\"downloadurl\":\"http://127.0.0.1/d\"}");
    std::string json =
        "{\"location\":\"L\",\"requestid\":" + std::to_string(requestId) +
        ",\"status\":\"success\",\"errors\":0,\"conflicts\":0,\"numfiles\":" + std::to_string(files.size()) +
        ",\"type\":\"userdatasync\",\"files\":[";
    for (size_t i = 0; i < files.size(); ++i)
        json += (i == 0 ? "" : ",") + files[i];
    return json + "]}";
}

// Runs the oldest session request as the HTTP layer would, with the answer the program picks.
void AnswerRequest(FuzzProgram& program, int kind)
{
    HeldThreadPool::Item item;
    if (!gPool->Take(true, item))
        return;
    std::unique_ptr<HttpAsyncRequest> request(static_cast<HttpAsyncRequest*>(item.data));
    HttpResult& result = request->mResult;
    const std::string itemKey = "cs_";
    FakeServiceDocument document;
    document.name = "L";
    std::vector<FakeServiceDocument> documents;
    switch (kind)
    {
    case eAnswerAccepted:
    {
        rapidjson::Document body;
        body.Parse(request->mRequestBody.c_str(), request->mRequestBody.length());
        if (body.HasParseError() || !body.IsObject() || !body.HasMember("L") || !body["L"].IsObject())
            Fail("the session request posted no envelope of the location");
        document.json = AcceptedAnswer(body["L"], program);
        documents.push_back(document);
        break;
    }
    case eAnswerBusy1823:
    case eAnswerBusy1824:
    case eAnswerLockout1830:
    case eAnswerLockout1832:
    case eAnswerOtherCode:
    {
        const int codes[] = {1823, 1824, 1830, 1832, 1700};
        document.json = "{\"code\":" + std::to_string(codes[kind - eAnswerBusy1823]) + "}";
        document.result = "failure";
        documents.push_back(document);
        break;
    }
    case eAnswerNotAnAnswer:
        document.json = program.Byte() % 2 == 0 ? "[1,2]" : "{\"location\":\"L\",\"status\":\"failure\"}";
        documents.push_back(document);
        break;
    default: break;
    }
    if (kind == eAnswerStatus500)
    {
        result.mResponseCode = 500;
        result.mBody = "service error";
    }
    else if (kind == eAnswerTransportError)
        result.mError = "Timeout was reached";
    else
    {
        result.mResponseCode = 200;
        result.mResponseHeaders[String("X-VHG-itemKey")] = String(itemKey.c_str());
        const std::string body =
            kind == eAnswerBrokenBody ? "{\"cs_L\":{" : FakeWebServices::MultiDocumentBody(itemKey, documents);
        result.mBody = String(body.c_str(), body.size());
    }
    if (request->mCompletion != nullptr)
        request->mCompletion(request.get(), request->mUserData);
}

bool WriteResource(const Ptr<ResourceConcreteLocation>& location, const String& name, const std::string& bytes)
{
    Ptr<DataStream> stream = location->CreateResource(name, ResourceOpenMode::ReadWrite);
    if (!stream)
        return false;
    DataStreamOp op;
    op.mpBuffer = const_cast<char*>(bytes.data());
    op.mSize = static_cast<uint32_t>(bytes.size());
    return bytes.empty() || (stream->Write(op) && op.mProcessed == bytes.size());
}

// Whether the live location "L" is downloading the file under that staged name (the server copy
// the name carries).
bool LiveSessionDownloads(const String& staged, const String& fileName)
{
    const CloudLocation* location = Manager().FindLocation(String("L"));
    if (location == nullptr)
        return false;
    const auto found = location->mFiles.find(fileName);
    return found != location->mFiles.end() && found->second.mState == eCloudFileAction_Download &&
           NetworkCloudSyncFileManager::StagingName(found->second) == staged;
}

enum TransferOutcome
{
    eTransferDone,
    eTransferHttpError,
    eTransferLockout,
    eTransferWrongCopy,
    eTransferOutcomeCount,
};

// Runs the running transfer as the worker would, with the outcome the program picks.
void RunTransfer(int outcome)
{
    HeldThreadPool::Item item;
    if (!gPool->Take(false, item))
        return;
    auto* transfer = static_cast<CloudTransfer*>(item.data);
    CloudFileInfo* file = transfer->mpFile;
    bool succeeded = false;
    // The HTTP layer reports progress before the bytes end; a true answer stops the transfer.
    const int64_t total = file->mState == eCloudFileAction_Download ? file->mServerSize : file->mSize;
    if (transfer->mProgress != nullptr && total > 0 &&
        transfer->mProgress(file, static_cast<uint64_t>(total / 2), static_cast<uint64_t>(total), transfer->mpUserData))
        transfer->mResult.mError = "Callback aborted";
    else if (outcome == eTransferHttpError)
        transfer->mResult.mError = "HTTP status 503";
    else if (outcome == eTransferLockout)
    {
        transfer->mResult.mError = "HTTP status 403";
        transfer->mResult.mBody = "{\"code\":1832}";
    }
    else if (file->mState == eCloudFileAction_Upload)
        succeeded = true;
    else if (file->mState == eCloudFileAction_Download)
    {
        std::string bytes;
        for (int i = 0; i < kContentCount; ++i)
            if (file->mServerHash == String(gContentHash[i].c_str()))
                bytes = kContents[i];
        if (outcome == eTransferWrongCopy)
            bytes += "?";
        const String name = NetworkCloudSyncFileManager::StagingName(*file);
        if (!WriteResource(transfer->mReceivingLocation, name, bytes))
            Fail("a staged download could not be written");
        const bool erased = transfer->mpLocation != Manager().FindLocation(String("L"));
        // A good copy received for an erased location is kept when the location made since then
        // downloads the same server copy of the file: it lands under the same staged name, and that
        // session moves it into place.
        const bool adopted = erased && outcome != eTransferWrongCopy && LiveSessionDownloads(name, file->mFileName);
        const bool orphaned = erased && !adopted;
        gStaged[std::string(name.c_str())] =
            Staged{bytes, std::string(file->mFileName.c_str(), file->mFileName.length()), orphaned ? -1 : gActive,
                   orphaned || outcome == eTransferWrongCopy};
        const std::string hash = Md5Text(bytes);
        transfer->mResult.mBody = String(hash.c_str());
        file->mHash = transfer->mResult.mBody;
        succeeded = true;
    }
    transfer->mbSucceeded = succeeded;
    transfer->mbDone.store(true, std::memory_order_release);
}

// An erase while a request is in flight: its answer comes back before anything else starts, and
// finds no location.
void Erase()
{
    // The staged copies the location's records name as their downloads.
    std::vector<std::string> named;
    if (const CloudLocation* location = Manager().FindLocation(String("L")))
        for (const auto& [key, file] : location->mFiles)
            if (file.mState == eCloudFileAction_Download || file.mAction == eCloudFileAction_Download)
            {
                const String name = NetworkCloudSyncFileManager::StagingName(file);
                named.emplace_back(name.c_str(), name.length());
            }
    Manager().Erase(String("L"));
    // The erased session's staged copies and delete markers went with it (a copy its running
    // transfer still writes goes when that transfer ends); they were deleted, never moved.
    for (const auto& entry : std::filesystem::directory_iterator(gNetFolder))
        if (entry.path().filename().string().rfind(kCloudDeleteMarkerPrefix, 0) == 0)
            Fail("an erased session left a delete marker");
    for (const std::string& name : named)
        if (std::filesystem::exists(gNetFolder / name))
            Fail("an erased session left a staged download");
    for (auto it = gStaged.begin(); it != gStaged.end();)
        it = std::filesystem::exists(gNetFolder / it->first) ? std::next(it) : gStaged.erase(it);
    FuzzProgram none{nullptr, 0};
    while (gPool->Has(true))
        AnswerRequest(none, eAnswerStatus500);
    MTQueuedActionQueue::RunPrimary(64);
    if (gActive >= 0)
        gSessions[static_cast<size_t>(gActive)].erased = true;
    gActive = -1;
    gPaused = false;
}

void ClearFolder(const std::filesystem::path& folder)
{
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            std::filesystem::remove(entry.path());
}

void WriteSeeds(const char* folder)
{
    // Steps: 0 start, 1 answer (kind, then a byte per listed file and one for a server-only file),
    // 2 transfer (outcome), 3 and 4 waits, 5 resolve, 6 cancel, 7 erase.
    // a.dat and b.dat; the Sync names a download of a.dat and an upload of b.dat; both transfers
    // run; the Commit is accepted.
    const std::vector<uint8_t> committed = {0x03, 0, 1, 0, 0x02, 0x01, 0, 2, 0, 2, 0, 1, 0, 0, 0};
    // a.dat in step; the Commit is busy (1823, then 1824) and sent again a second later each time.
    const std::vector<uint8_t> busy = {0x01, 0, 1, 0, 0, 0, 1, 1, 4, 1, 2, 4, 1, 0, 0};
    // a.dat in conflict; resolved with the server's copy, downloaded, committed.
    const std::vector<uint8_t> conflict = {0x01, 0, 1, 0, 0x04, 0, 5, 0, 2, 0, 1, 0, 0};
    WriteSeedBytes(folder, 0, ".bin", committed);
    WriteSeedBytes(folder, 1, ".bin", busy);
    WriteSeedBytes(folder, 2, ".bin", conflict);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RequireFuzzSetUp(StartUpToNetwork(), "start-up to the network layer");
    // Requests and transfers stay in the target's own pool until the program runs them.
    DestroyHttpThreadPool();
    gPool = new HeldThreadPool;
    ThreadPool::Set(kHttpThreadPoolIndex, gPool);
    if (MTQueuedActionQueue::GetPrimary() == nullptr)
        MTQueuedActionQueue::Initialize();
    if (!EventLogger::IsInitialized())
        EventLogger::Initialize();
    SetEngineClockSource(&FuzzClock, kTicksPerSecond);
    SetServiceToken(String("account-1"));

    // Every committed session stores its manifest with a synced write: TMPDIR may name a memory folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_cloud_session_ops_XXXXXX").string();
    RequireFuzzSetUp(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    gUserFolder = pattern;
    gNetFolder = gUserFolder / "Net";
    RequireFuzzSetUp(std::filesystem::create_directories(gNetFolder), "\"Net/\" folder");
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(gUserFolder, ignored);
    });
    gUser = ResourceConcreteLocation_Directory::Create(Symbol(kCloudUserLocationName),
                                                       String((gUserFolder.string() + "/").c_str()), false);
    gSpace =
        ResourceConcreteLocation_Directory::Create(Symbol(NetworkCloudSyncFileManager::kCloudUserSpaceLocationName),
                                                   String((gNetFolder.string() + "/").c_str()), false);
    RequireFuzzSetUp(std::filesystem::create_directories(gUserFolder / "Temp"), "\"Temp/\" folder");
    gTemp = ResourceConcreteLocation_Directory::Create(Symbol(NetworkDocumentCache::kTempLocationName),
                                                       String((gUserFolder.string() + "/Temp/").c_str()), false);
    RequireFuzzSetUp(gUser && gSpace && gTemp, "cloud sync folders");
    NetworkCloudSync::Create();
    RequireFuzzSetUp(HasNetworkCloudSync(), "cloud sync manager");
    Manager().InitializeAt(String((gUserFolder.string() + "/").c_str()));
    RequireFuzzSetUp(HasNetworkCloudSyncFileManager(), "transfer queue");
    for (int i = 0; i < kContentCount; ++i)
        gContentHash[i] = Md5Text(kContents[i]);
    if (const char* folder = std::getenv("CLOUD_SESSION_OPS_FUZZ_SEEDS"))
        WriteSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzProgram program{data, size};
    // The first byte chooses which local files exist, and their contents.
    const uint8_t present = program.Byte();
    for (int i = 0; i < 3; ++i)
        if ((present >> i & 1) != 0)
            WriteFile(gUserFolder / kFileNames[i], kContents[(present >> (3 + i)) % kContentCount]);
    // The files were written behind the engine's back: its folder listings read them again.
    ResourceDirectory::RefreshAll();
    gSessions.clear();
    gActive = -1;
    gPaused = false;
    gCancel = false;

    constexpr int kMaxSteps = 96;
    for (int step = 0; step < kMaxSteps && program.More(); ++step)
    {
        switch (program.Byte() % 8)
        {
        case 0: StartSession(); break;
        case 1: AnswerRequest(program, program.Byte() % eAnswerKindCount); break;
        case 2: RunTransfer(program.Byte() % eTransferOutcomeCount); break;
        case 3: gClockNow += kTicksPerSecond * (program.Byte() % 3) / 2; break;
        case 4: gClockNow += kTicksPerSecond; break;
        case 5: Resolve((program.Byte() & 1) != 0); break;
        case 6: gCancel = true; break;
        default:
            if ((program.Byte() & 7) == 0)
                Erase();
            break;
        }
        Frame();
    }

    // Every request and transfer still waiting is answered and done, the clock lets every busy
    // Commit go again, until nothing is left: every session that was not erased has been heard.
    gCancel = false;
    for (int round = 0; round < 64 && (gPool->Has(true) || gPool->Has(false) || gActive >= 0); ++round)
    {
        FuzzProgram accept{nullptr, 0};
        if (gPool->Has(true))
            AnswerRequest(accept, eAnswerAccepted);
        else if (gPool->Has(false))
            RunTransfer(eTransferDone);
        gClockNow += kTicksPerSecond;
        Frame();
    }
    if (gPool->Has(true) || gPool->Has(false))
        Fail("requests or transfers never end");
    for (const Session& session : gSessions)
        if (session.reports != 1 && !session.erased)
            Fail("a session ended without its report");

    Erase();
    Frame();
    ClearFolder(gUserFolder);
    ClearFolder(gNetFolder);
    gStaged.clear();
    return 0;
}
