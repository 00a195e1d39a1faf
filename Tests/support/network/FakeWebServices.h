#pragma once

// The maker's web services as the engine reaches them, on a loopback HTTP server: every service is
// served under "/<version>/<kind name>/" of the base address (what the "Varnholt API URL"
// preference names in a test), and answers with multi-document bodies: one member per document,
// named by the answer's item key (sent in "X-VHG-itemKey") and the document name, and a
// "manifest" member whose document list gives each document's result. The authentication service
// is scripted here; the cloud-sync services answer the same way. The bulk-resource service keeps
// what it is sent: a POST's members are stored by name (each answered in the manifest by the
// policy), and a GET answers the stored documents, only those that "X-VHG-includeOnly" lists when
// the request has it.

#include "support/network/FakeHttpServer.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// What the cloud-sync service does with one request of a location instead of answering it: a failed
// document carrying {"code":N} (busy 1823/1824, lockout 1830/1832, or any other code), an answer
// without the location's document, or an HTTP status.
struct FakeCloudSyncFault
{
    enum Kind
    {
        None,
        Code,
        MissingDocument,
        Status,
    };
    Kind kind = None;
    int value = 0;                  // the code, or the status
    std::string result = "failure"; // the failed document's manifest result
};

// One request the cloud-sync service received: the location (the member's name), the envelope's
// "action" and "requestid", and the envelope as sent.
struct FakeCloudSyncRequest
{
    std::string location;
    std::string action;
    int requestId = 0;
    std::string envelope;
};

struct FakeServiceDocument
{
    std::string name;
    std::string json;               // the member's value, written unchanged
    std::string result = "success"; // its manifest entry; empty: no entry
};

// How the bulk-resource service answers a POST: a manifest entry per received member with the
// result the policy gives its key (empty: no entry), or a manifest without a document list.
struct FakeBulkResourcePolicy
{
    std::function<std::string(const std::string& key)> result = [](const std::string&) { return "success"; };
    bool omitDocList = false;
    int status = 200;
};

class FakeWebServices
{
public:
    // The address to set as the services' base ("http://127.0.0.1:<port>").
    std::string BaseUrl() const { return mServer.Url(""); }
    FakeHttpServer& Server() { return mServer; }

    // A multi-document body as the services write it, without white space between members.
    static std::string MultiDocumentBody(const std::string& itemKey, const std::vector<FakeServiceDocument>& documents);

    // The answer of a service path: "/<version>/<kind>/<path>" gives the documents under itemKey.
    void AnswerDocuments(const std::string& kind, int version, const std::string& path, const std::string& itemKey,
                         const std::vector<FakeServiceDocument>& documents);
    // The authentication service's answer: the "token" document with the account, URL token and
    // cohort, then the given account-service documents.
    void AnswerAuth(const std::string& itemKey, const std::string& account, const std::string& urlToken,
                    const std::string& cohort, std::vector<FakeServiceDocument> services = {});

    // Serves "/1/bulkresource/" under the item key until the fake is destroyed.
    void ServeBulkResource(const std::string& itemKey, FakeBulkResourcePolicy policy = {});
    // A document the service holds as if uploaded.
    void PutBulkDocument(const std::string& name, const std::string& json);
    // Every member received by POST, in arrival order: key and value text as sent.
    std::vector<std::pair<std::string, std::string>> BulkUploads() const;
    std::map<std::string, std::string> BulkDocuments() const;
    // The top-level members of a JSON object, as text; false when it is no object.
    static bool SplitMembers(const std::string& json, std::vector<std::pair<std::string, std::string>>& members);

    // A file URL of the cloud-sync service: a GET answers the bytes (a "Range: bytes=N-" request the
    // rest), a PUT (chunked or not) replaces them. The path is served whole, under any base.
    void ServeCloudFile(const std::string& path, const std::string& bytes);
    std::string CloudFile(const std::string& path) const;
    // How many GET requests the path received.
    size_t CloudFileFetches(const std::string& path) const;

    std::vector<FakeHttpRequest> Requests() const { return mServer.Requests(); }

    // The cloud-sync service at "/1/cloudsync/": one state machine per location holding the
    // committed files. A Sync or Resync answers each file by comparing the client's hashes with the
    // service's copy (noaction, upload, download or conflict; the service's other files download);
    // the file URLs are served by this fake under "/cloudfile/<location>/<name>". A Commit takes the
    // uploaded bytes under the hashes the client names and answers every file noaction with the
    // service's hash. Every answer echoes the request id. Faults are taken, one per request, by the
    // requests of the location whose action they name.
    void ServeCloudSync(const std::string& itemKey = "cs_");
    // A file the service holds for the location, under the given MD5 text (not checked here).
    void PutCloudSyncFile(const std::string& location, const std::string& name, const std::string& bytes,
                          const std::string& hash);
    std::map<std::string, std::string> CloudSyncFiles(const std::string& location) const;
    void ScriptCloudSyncFaults(const std::string& location, const std::string& action,
                               std::vector<FakeCloudSyncFault> faults);
    std::vector<FakeCloudSyncRequest> CloudSyncRequests() const;
    static std::string CloudFilePath(const std::string& location, const std::string& name)
    {
        return "/cloudfile/" + location + "/" + name;
    }

    // SyncFs: manifests at "/1/syncfs/<name>.json" with their entity tag (a request whose
    // If-None-Match names it gets 304), contents at "/syncfs-content/<path>" answering
    // "Range: bytes=N-" with the rest (or, without honourRange, always with the whole body).
    std::string SyncFsBaseUrl() const { return mServer.Url("/1/syncfs/"); }
    void PutSyncFsManifest(const std::string& name, const std::string& json, const std::string& etag, int status = 200);
    // The content's address.
    std::string PutSyncFsContent(const std::string& path, const std::string& bytes, bool honourRange = true);
    std::vector<FakeHttpRequest> SyncFsRequests(const std::string& targetPrefix) const;

private:
    FakeHttpResponse AnswerBulk(const FakeHttpRequest& request);
    FakeHttpResponse AnswerCloudSync(const FakeHttpRequest& request);
    std::string AnswerCloudSyncLocation(const std::string& location, const std::string& envelope,
                                        FakeCloudSyncRequest& record, FakeCloudSyncFault& fault);

    struct CloudStoredFile
    {
        std::string bytes;
        std::string hash;
    };
    struct CloudSyncState
    {
        std::map<std::string, CloudStoredFile> files;
        std::map<std::string, std::vector<FakeCloudSyncFault>> faults; // by action
        std::map<std::string, std::string> pendingUploads;             // file name to path
    };
    mutable std::mutex mCloudSyncMutex;
    std::string mCloudSyncItemKey;
    std::map<std::string, CloudSyncState> mCloudSync;
    std::vector<FakeCloudSyncRequest> mCloudSyncRequests;

    mutable std::mutex mBulkMutex;
    std::string mBulkItemKey;
    FakeBulkResourcePolicy mBulkPolicy;
    std::map<std::string, std::string> mBulkDocuments;
    std::vector<std::pair<std::string, std::string>> mBulkUploads;
    mutable std::mutex mCloudMutex;
    std::map<std::string, std::string> mCloudFiles;
    std::map<std::string, size_t> mCloudFetches;
    FakeHttpServer mServer;
};
