#include "support/network/FakeWebServices.h"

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
