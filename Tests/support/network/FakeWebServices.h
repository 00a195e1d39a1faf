#pragma once

// The maker's web services as the engine reaches them, on a loopback HTTP server: every service is
// served under "/<version>/<kind name>/" of the base address (what the "Varnholt API URL"
// preference names in a test), and answers with multi-document bodies: one member per document,
// named by the answer's item key (sent in "X-VHG-itemKey") and the document name, and a
// "manifest" member whose document list gives each document's result. The authentication service
// is scripted here; the bulk-resource and cloud-sync services answer the same way.

#include "support/network/FakeHttpServer.h"

#include <string>
#include <utility>
#include <vector>

struct FakeServiceDocument
{
    std::string name;
    std::string json;               // the member's value, written unchanged
    std::string result = "success"; // its manifest entry; empty: no entry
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

    std::vector<FakeHttpRequest> Requests() const { return mServer.Requests(); }

private:
    FakeHttpServer mServer;
};
