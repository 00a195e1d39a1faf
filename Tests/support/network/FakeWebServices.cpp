#include "support/network/FakeWebServices.h"

#include <rapidjson/document.h>

#include <algorithm>

std::string FakeWebServices::MultiDocumentBody(const std::string& itemKey,
                                               const std::vector<FakeServiceDocument>& documents)
{
    std::string body = "{";
    for (const FakeServiceDocument& document : documents)
        body += "\"" + itemKey + document.name + "\":" + document.json + ",";
    body += "\"" + itemKey + "manifest\":{\"doclist\":[";
    bool first = true;
    for (const FakeServiceDocument& document : documents)
    {
        if (document.result.empty())
            continue;
        if (!first)
            body += ",";
        first = false;
        body += "{\"doc\":\"" + document.name + "\",\"result\":\"" + document.result + "\"}";
    }
    body += "]}}";
    return body;
}

void FakeWebServices::AnswerDocuments(const std::string& kind, int version, const std::string& path,
                                      const std::string& itemKey, const std::vector<FakeServiceDocument>& documents)
{
    FakeHttpResponse answer;
    answer.headers.push_back({"Content-Type", "application/json"});
    answer.headers.push_back({"X-VHG-itemKey", itemKey});
    answer.body = MultiDocumentBody(itemKey, documents);
    mServer.Route("/" + std::to_string(version) + "/" + kind + "/" + path, answer);
}

void FakeWebServices::AnswerAuth(const std::string& itemKey, const std::string& account, const std::string& urlToken,
                                 const std::string& cohort, std::vector<FakeServiceDocument> services)
{
    FakeServiceDocument token;
    token.name = "token";
    token.json =
        "{\"account\":\"" + account + "\",\"urltoken\":\"" + urlToken + "\",\"customercohort\":\"" + cohort + "\"}";
    services.insert(services.begin(), token);
    AnswerDocuments("auth", 1, "", itemKey, services);
}

namespace
{

// The end of the JSON value starting at `at` (white space before it skipped): past its closing
// bracket or quote, or at the next top-level comma or brace for a scalar; npos when unbalanced.
size_t ValueEnd(const std::string& json, size_t at)
{
    int depth = 0;
    bool inString = false;
    for (size_t i = at; i < json.size(); ++i)
    {
        const char c = json[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
            {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '{' || c == '[')
            ++depth;
        else if (c == '}' || c == ']')
        {
            if (depth == 0)
                return i;
            if (--depth == 0)
                return i + 1;
        }
        else if (c == ',' && depth == 0)
            return i;
    }
    return std::string::npos;
}

size_t SkipSpace(const std::string& json, size_t at)
{
    while (at < json.size() && (json[at] == ' ' || json[at] == '\n' || json[at] == '\r' || json[at] == '\t'))
        ++at;
    return at;
}

std::string ManifestOnlyBody(const std::string& itemKey,
                             const std::vector<std::pair<std::string, std::string>>& results, bool omitDocList)
{
    std::string body = "{\"" + itemKey + "manifest\":{";
    if (!omitDocList)
    {
        body += "\"doclist\":[";
        bool first = true;
        for (const auto& [key, result] : results)
        {
            if (result.empty())
                continue;
            if (!first)
                body += ",";
            first = false;
            body += "{\"doc\":\"" + key + "\",\"result\":\"" + result + "\"}";
        }
        body += "]";
    }
    else
        body += "\"status\":\"ok\"";
    body += "}}";
    return body;
}

} // namespace

bool FakeWebServices::SplitMembers(const std::string& json, std::vector<std::pair<std::string, std::string>>& members)
{
    size_t at = SkipSpace(json, 0);
    if (at >= json.size() || json[at] != '{')
        return false;
    at = SkipSpace(json, at + 1);
    while (at < json.size() && json[at] != '}')
    {
        if (json[at] != '"')
            return false;
        const size_t close = json.find('"', at + 1);
        if (close == std::string::npos)
            return false;
        std::string key = json.substr(at + 1, close - at - 1);
        at = SkipSpace(json, close + 1);
        if (at >= json.size() || json[at] != ':')
            return false;
        at = SkipSpace(json, at + 1);
        const size_t end = ValueEnd(json, at);
        if (end == std::string::npos)
            return false;
        members.emplace_back(std::move(key), json.substr(at, end - at));
        at = SkipSpace(json, end);
        if (at < json.size() && json[at] == ',')
            at = SkipSpace(json, at + 1);
    }
    return at < json.size();
}

void FakeWebServices::ServeBulkResource(const std::string& itemKey, FakeBulkResourcePolicy policy)
{
    {
        std::lock_guard<std::mutex> lock(mBulkMutex);
        mBulkItemKey = itemKey;
        mBulkPolicy = std::move(policy);
    }
    mServer.Handle("/1/bulkresource/", [this](const FakeHttpRequest& request) { return AnswerBulk(request); });
}

void FakeWebServices::ServeCloudFile(const std::string& path, const std::string& bytes)
{
    {
        std::lock_guard<std::mutex> lock(mCloudMutex);
        mCloudFiles[path] = bytes;
    }
    mServer.Handle(path, [this, path](const FakeHttpRequest& request) {
        std::lock_guard<std::mutex> lock(mCloudMutex);
        FakeHttpResponse answer;
        if (request.method == "PUT")
        {
            mCloudFiles[path] = request.body;
            return answer;
        }
        ++mCloudFetches[path];
        answer.body = mCloudFiles[path];
        return answer;
    });
}

std::string FakeWebServices::CloudFile(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mCloudMutex);
    const auto found = mCloudFiles.find(path);
    return found != mCloudFiles.end() ? found->second : std::string();
}

size_t FakeWebServices::CloudFileFetches(const std::string& path) const
{
    std::lock_guard<std::mutex> lock(mCloudMutex);
    const auto found = mCloudFetches.find(path);
    return found != mCloudFetches.end() ? found->second : 0;
}

void FakeWebServices::PutBulkDocument(const std::string& name, const std::string& json)
{
    std::lock_guard<std::mutex> lock(mBulkMutex);
    mBulkDocuments[name] = json;
}

std::vector<std::pair<std::string, std::string>> FakeWebServices::BulkUploads() const
{
    std::lock_guard<std::mutex> lock(mBulkMutex);
    return mBulkUploads;
}

std::map<std::string, std::string> FakeWebServices::BulkDocuments() const
{
    std::lock_guard<std::mutex> lock(mBulkMutex);
    return mBulkDocuments;
}

FakeHttpResponse FakeWebServices::AnswerBulk(const FakeHttpRequest& request)
{
    std::lock_guard<std::mutex> lock(mBulkMutex);
    FakeHttpResponse answer;
    answer.headers.push_back({"Content-Type", "application/json"});
    answer.headers.push_back({"X-VHG-itemKey", mBulkItemKey});
    if (request.method == "POST")
    {
        std::vector<std::pair<std::string, std::string>> members;
        if (!SplitMembers(request.body, members))
        {
            answer.status = 400;
            answer.body = "bad body";
            return answer;
        }
        std::vector<std::pair<std::string, std::string>> results;
        for (const auto& [key, value] : members)
        {
            mBulkUploads.emplace_back(key, value);
            mBulkDocuments[key] = value;
            results.emplace_back(key, mBulkPolicy.result(key));
        }
        answer.status = mBulkPolicy.status;
        answer.body = ManifestOnlyBody(mBulkItemKey, results, mBulkPolicy.omitDocList);
        return answer;
    }
    std::vector<std::string> wanted;
    const std::string includeOnly = request.Header("X-VHG-includeOnly");
    for (size_t start = 0; !includeOnly.empty() && start <= includeOnly.size();)
    {
        const size_t comma = includeOnly.find(',', start);
        wanted.push_back(includeOnly.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    std::vector<FakeServiceDocument> documents;
    for (const auto& [name, json] : mBulkDocuments)
    {
        if (!request.HasHeader("X-VHG-includeOnly") || std::find(wanted.begin(), wanted.end(), name) != wanted.end())
        {
            FakeServiceDocument document;
            document.name = name;
            document.json = json;
            documents.push_back(document);
        }
    }
    answer.body = MultiDocumentBody(mBulkItemKey, documents);
    return answer;
}

void FakeWebServices::PutSyncFsManifest(const std::string& name, const std::string& json, const std::string& etag,
                                        int status)
{
    FakeHttpResponse answer;
    answer.status = status;
    answer.headers.push_back({"Content-Type", "application/json"});
    answer.body = json;
    answer.etag = etag;
    mServer.Route("/1/syncfs/" + name + ".json", answer);
}

std::string FakeWebServices::PutSyncFsContent(const std::string& path, const std::string& bytes, bool honourRange)
{
    FakeHttpResponse answer;
    answer.headers.push_back({"Content-Type", "application/octet-stream"});
    answer.body = bytes;
    answer.honourRange = honourRange;
    mServer.Route("/syncfs-content/" + path, answer);
    return mServer.Url("/syncfs-content/" + path);
}

std::vector<FakeHttpRequest> FakeWebServices::SyncFsRequests(const std::string& targetPrefix) const
{
    std::vector<FakeHttpRequest> matching;
    for (const FakeHttpRequest& request : mServer.Requests())
        if (request.target.compare(0, targetPrefix.size(), targetPrefix) == 0)
            matching.push_back(request);
    return matching;
}

namespace
{

std::string JsonQuoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string StringField(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject())
        return std::string();
    const auto found = object.FindMember(name);
    return found != object.MemberEnd() && found->value.IsString()
               ? std::string(found->value.GetString(), found->value.GetStringLength())
               : std::string();
}

struct CloudAnswerFile
{
    std::string name;
    std::string action;
    std::string uploadUrl;
    std::string downloadUrl;
    std::string serverHash;
    size_t serverSize = 0;
};

std::string CloudAnswerJson(const std::string& location, int requestId, const std::string& type,
                            const std::vector<CloudAnswerFile>& files)
{
    std::string json =
        "{\"location\":" + JsonQuoted(location) + ",\"requestid\":" + std::to_string(requestId) +
        ",\"status\":\"success\",\"errors\":0,\"conflicts\":0,\"numfiles\":" + std::to_string(files.size()) +
        ",\"type\":" + JsonQuoted(type) + ",\"files\":[";
    for (size_t i = 0; i < files.size(); ++i)
    {
        const CloudAnswerFile& file = files[i];
        json += i == 0 ? "{" : ",{";
        json += "\"filename\":" + JsonQuoted(file.name) + ",\"action\":" + JsonQuoted(file.action);
        if (!file.uploadUrl.empty())
            json += ",\"uploadurl\":" + JsonQuoted(file.uploadUrl);
        if (!file.downloadUrl.empty())
            json += ",\"downloadurl\":" + JsonQuoted(file.downloadUrl);
        json += ",\"serverhash\":" + JsonQuoted(file.serverHash) +
                ",\"serversize\":" + std::to_string(file.serverSize) + ",\"serverfiletime\":0}";
    }
    return json + "]}";
}

} // namespace

void FakeWebServices::ServeCloudSync(const std::string& itemKey)
{
    {
        std::lock_guard<std::mutex> lock(mCloudSyncMutex);
        mCloudSyncItemKey = itemKey;
    }
    mServer.Handle("/1/cloudsync/", [this](const FakeHttpRequest& request) { return AnswerCloudSync(request); });
}

void FakeWebServices::PutCloudSyncFile(const std::string& location, const std::string& name, const std::string& bytes,
                                       const std::string& hash)
{
    std::lock_guard<std::mutex> lock(mCloudSyncMutex);
    mCloudSync[location].files[name] = CloudStoredFile{bytes, hash};
}

std::map<std::string, std::string> FakeWebServices::CloudSyncFiles(const std::string& location) const
{
    std::lock_guard<std::mutex> lock(mCloudSyncMutex);
    std::map<std::string, std::string> files;
    const auto found = mCloudSync.find(location);
    if (found != mCloudSync.end())
        for (const auto& [name, file] : found->second.files)
            files[name] = file.bytes;
    return files;
}

void FakeWebServices::ScriptCloudSyncFaults(const std::string& location, const std::string& action,
                                            std::vector<FakeCloudSyncFault> faults)
{
    std::lock_guard<std::mutex> lock(mCloudSyncMutex);
    std::vector<FakeCloudSyncFault>& queue = mCloudSync[location].faults[action];
    queue.insert(queue.end(), faults.begin(), faults.end());
}

std::vector<FakeCloudSyncRequest> FakeWebServices::CloudSyncRequests() const
{
    std::lock_guard<std::mutex> lock(mCloudSyncMutex);
    return mCloudSyncRequests;
}

FakeHttpResponse FakeWebServices::AnswerCloudSync(const FakeHttpRequest& request)
{
    std::lock_guard<std::mutex> lock(mCloudSyncMutex);
    FakeHttpResponse answer;
    std::vector<std::pair<std::string, std::string>> members;
    if (request.method != "POST" || !SplitMembers(request.body, members))
    {
        answer.status = 400;
        answer.body = "bad request";
        return answer;
    }
    answer.headers.push_back({"Content-Type", "application/json"});
    answer.headers.push_back({"X-VHG-itemKey", mCloudSyncItemKey});
    std::vector<FakeServiceDocument> documents;
    for (const auto& [location, envelope] : members)
    {
        FakeCloudSyncRequest record;
        FakeCloudSyncFault fault;
        std::string json = AnswerCloudSyncLocation(location, envelope, record, fault);
        mCloudSyncRequests.push_back(record);
        if (fault.kind == FakeCloudSyncFault::Status)
        {
            answer.status = fault.value;
            answer.body = "service error";
            return answer;
        }
        if (fault.kind == FakeCloudSyncFault::MissingDocument)
            continue;
        FakeServiceDocument document;
        document.name = location;
        if (fault.kind == FakeCloudSyncFault::Code)
        {
            document.json = "{\"code\":" + std::to_string(fault.value) + "}";
            document.result = fault.result;
        }
        else
            document.json = std::move(json);
        documents.push_back(std::move(document));
    }
    answer.body = MultiDocumentBody(mCloudSyncItemKey, documents);
    return answer;
}

std::string FakeWebServices::AnswerCloudSyncLocation(const std::string& location, const std::string& envelope,
                                                     FakeCloudSyncRequest& record, FakeCloudSyncFault& fault)
{
    rapidjson::Document parsed;
    parsed.Parse(envelope.c_str(), envelope.size());
    record.location = location;
    record.envelope = envelope;
    if (parsed.HasParseError() || !parsed.IsObject())
        return "{}";
    record.action = StringField(parsed, "action");
    const auto id = parsed.FindMember("requestid");
    record.requestId = id != parsed.MemberEnd() && id->value.IsInt() ? id->value.GetInt() : 0;
    CloudSyncState& state = mCloudSync[location];
    std::vector<FakeCloudSyncFault>& faults = state.faults[record.action];
    if (!faults.empty())
    {
        fault = faults.front();
        faults.erase(faults.begin());
        if (fault.kind != FakeCloudSyncFault::None)
            return std::string();
    }
    const auto body = parsed.FindMember("request");
    if (body == parsed.MemberEnd() || !body->value.IsObject())
        return "{}";
    const std::string type = StringField(body->value, "type");
    const auto filesMember = body->value.FindMember("files");
    std::vector<CloudAnswerFile> answers;
    std::map<std::string, bool> listed;
    if (filesMember != body->value.MemberEnd() && filesMember->value.IsArray())
        for (const rapidjson::Value& file : filesMember->value.GetArray())
        {
            CloudAnswerFile out;
            out.name = StringField(file, "filename");
            listed[out.name] = true;
            const std::string hash = StringField(file, "hash");
            const std::string prevHash = StringField(file, "prevhash");
            const auto stored = state.files.find(out.name);
            const std::string path = CloudFilePath(location, out.name);
            if (record.action == "Commit")
            {
                const auto uploaded = state.pendingUploads.find(out.name);
                if (uploaded != state.pendingUploads.end() && !hash.empty())
                    state.files[out.name] = CloudStoredFile{CloudFile(uploaded->second), hash};
                out.action = "noaction";
                const auto now = state.files.find(out.name);
                out.serverHash = now != state.files.end() ? now->second.hash : hash;
                answers.push_back(out);
                continue;
            }
            if (stored != state.files.end())
            {
                out.serverHash = stored->second.hash;
                out.serverSize = stored->second.bytes.size();
            }
            if (hash.empty())
                out.action = stored != state.files.end() ? "download" : "noaction";
            else if (stored == state.files.end())
                out.action = "upload";
            else if (hash == stored->second.hash)
                out.action = "noaction";
            else if (prevHash == stored->second.hash)
                out.action = "upload";
            else if (hash == prevHash)
                out.action = "download";
            else
                out.action = "conflict";
            if (out.action == "upload" || out.action == "conflict")
            {
                out.uploadUrl = mServer.Url(path);
                state.pendingUploads[out.name] = path;
            }
            if (out.action == "download" || out.action == "conflict")
                out.downloadUrl = mServer.Url(path);
            if (!out.uploadUrl.empty() || !out.downloadUrl.empty())
                ServeCloudFile(path, stored != state.files.end() ? stored->second.bytes : std::string());
            answers.push_back(out);
        }
    if (record.action == "Commit")
        state.pendingUploads.clear();
    else
        for (const auto& [name, stored] : state.files)
        {
            if (listed.count(name) != 0)
                continue;
            CloudAnswerFile out;
            out.name = name;
            out.action = "download";
            out.serverHash = stored.hash;
            out.serverSize = stored.bytes.size();
            out.downloadUrl = mServer.Url(CloudFilePath(location, name));
            ServeCloudFile(CloudFilePath(location, name), stored.bytes);
            answers.push_back(out);
        }
    return CloudAnswerJson(location, record.requestId, type, answers);
}
