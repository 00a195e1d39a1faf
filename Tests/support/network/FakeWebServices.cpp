#include "support/network/FakeWebServices.h"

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
