#include "core/diag/Diagnostics.h"
#include "network/CredentialSetValues.h"
#include "network/CredentialStore.h"
#include "network/HttpMethod.h"
#include "network/HttpRequest.h"
#include "network/NetworkDocumentCache.h"
#include "network/ServiceHeaders.h"
#include "network/ServiceJson.h"
#include "network/ServiceURL.h"

#include <rapidjson/document.h>

#include <climits>
#include <cstdio>
#include <new>
#include <vector>

namespace
{

// The error an answer that cannot be read gives, in the words of the document cache's own refusal.
constexpr const char* kUnreadableAnswer = "Parse Error";

// A JSON string of the bytes: quotes, backslashes and control characters escaped, every other
// byte (UTF-8 sequences among them) kept as it is.
void AppendJsonString(String& out, const String& text)
{
    out.append("\"");
    for (size_t i = 0; i < text.length(); ++i)
    {
        const char ch = text.c_str()[i];
        const auto byte = static_cast<unsigned char>(ch);
        if (ch == '"')
            out.append("\\\"");
        else if (ch == '\\')
            out.append("\\\\");
        else if (byte < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            out.append(escaped);
        }
        else
            out.append(&ch, 1);
    }
    out.append("\"");
}

// A flat object of string members, in the map's key order; lowered keys on request.
String FlatJsonObject(const Map<String, String>& entries, bool lowerKeys)
{
    String json("{");
    bool first = true;
    for (const auto& [key, value] : entries)
    {
        if (!first)
            json.append(",");
        first = false;
        if (lowerKeys)
        {
            String lowered(key);
            lowered.ToLower();
            AppendJsonString(json, lowered);
        }
        else
            AppendJsonString(json, key);
        json.append(":");
        AppendJsonString(json, value);
    }
    json.append("}");
    return json;
}

// The member when it is a string, else the empty text.
String StringMember(const rapidjson::Value& object, const char* name)
{
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return String();
    return String(it->value.GetString(), it->value.GetStringLength());
}

// A received document as read before anything is applied: the token document's tokens and cohort
// (removed when it was no object), or a service's fields.
struct ReceivedCredentialDocument
{
    String mName;
    bool mbObject = false;
    String mAccount;
    String mURLToken;
    String mCohort;
    Map<String, String> mFields;
};

void ApplyReceivedDocument(CredentialStore& store, const ReceivedCredentialDocument& document)
{
    if (document.mName != String("token"))
    {
        store.AddCredential(document.mName, document.mFields, false, nullptr, nullptr);
        return;
    }
    if (!document.mbObject)
        EngineLog(LogLevel::Report, "Credentials", "the token document is no JSON object; the token is cleared");
    SetServiceToken(document.mAccount);
    store.SetAccountURLToken(document.mURLToken);
    AddCustomerCohortHeader(document.mCohort);
}

void CompleteUpload(HttpAsyncRequest* request, void* context)
{
    CredentialStore::OnTokenResponse(request, static_cast<CredentialUploadContext*>(context));
}

} // namespace

ServiceJsonRead ReadTokenDocument(const String& text, String& account, String& urlToken, String& cohort)
{
    account.clear();
    urlToken.clear();
    cohort.clear();
    rapidjson::Document document;
    const ServiceJsonRead read = ParseServiceJsonObject(document, text.c_str(), text.length());
    if (read != ServiceJsonRead::Object)
        return read;
    account = StringMember(document, "account");
    urlToken = StringMember(document, "urltoken");
    cohort = StringMember(document, "customercohort");
    return read;
}

ServiceJsonRead ReadServiceFields(const String& text, Map<String, String>& fields)
{
    fields.clear();
    rapidjson::Document document;
    const ServiceJsonRead read = ParseServiceJsonObject(document, text.c_str(), text.length());
    if (read != ServiceJsonRead::Object)
        return read;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
    {
        const String name(it->name.GetString(), it->name.GetStringLength());
        if (it->value.IsString())
            fields[name] = String(it->value.GetString(), it->value.GetStringLength());
        else if (it->value.IsInt())
            fields[name] = String::Format("%d", it->value.GetInt());
    }
    return read;
}

String BuildCredentialUploadBody(PropertySet& credentials, NetworkDocumentCache& documents)
{
    Map<String, String> identifiers;
    if (const Map<String, String>* stored = CredentialValue<Map<String, String>>(credentials, "machineidentifiers"))
        identifiers = *stored;
    documents.AddDocument(String("machineidentifiers"), FlatJsonObject(identifiers, true));
    CredentialMap services = CopyCredentials(credentials);
    for (auto& [name, service] : services)
    {
        const Map<String, String>* data = CredentialValue<Map<String, String>>(service, "data");
        if (data == nullptr || data->empty())
            continue;
        if (!documents.AddDocument(name, FlatJsonObject(*data, false)))
            EngineLog(LogLevel::Report, "Credentials", "a service name the services refuse is not uploaded");
    }
    return documents.Finish();
}

void CredentialStore::UploadCredentials(CredentialUploadCallback callback, void* userData)
{
    auto* documents = new (std::nothrow) NetworkDocumentCache();
    String body;
    {
        std::lock_guard<std::recursive_mutex> lock(mLock);
        PropertySet* set = LoadLocked();
        if (set == nullptr || documents == nullptr)
        {
            delete documents;
            if (callback != nullptr)
                callback(Set<String>(), String(set == nullptr ? "No Credentials" : "Out of Memory"), userData);
            return;
        }
        body = BuildCredentialUploadBody(*set, *documents);
    }
    String url;
    BuildServiceURL(eServiceClientKind_Auth, url);
    Map<String, String> headers;
    BuildServiceHeaders(headers);
    auto* context = new (std::nothrow) CredentialUploadContext{callback, userData, documents};
    auto* request = context == nullptr ? nullptr
                                       : new (std::nothrow)
                                             HttpAsyncRequest(url, String(), &CompleteUpload, context, eHttpMethod_Post,
                                                              body, kUploadTimeoutSeconds, &headers);
    if (request == nullptr)
    {
        delete context;
        delete documents;
        if (callback != nullptr)
            callback(Set<String>(), String("Out of Memory"), userData);
        return;
    }
    QueueHttpAsyncRequest(request);
}

void CredentialStore::OnTokenResponse(HttpAsyncRequest* request, CredentialUploadContext* context)
{
    CredentialStore* store = GetCredentialStore();
    const HttpResult& result = request->mResult;
    if (!result.mError.empty())
    {
        if (context->mCallback != nullptr)
            context->mCallback(Set<String>(), result.mError, context->mpUserData);
    }
    else
    {
        NetworkDocumentCache& documents = *context->mpDocuments;
        String error;
        documents.ParseManifest(error, result.mBody, GetItemKeyHeader(result.mResponseHeaders));
        if (error.empty() && store != nullptr)
        {
            // Every document is read before one is applied: a document nesting too deep refuses the
            // whole answer, as an answer that cannot be read is refused.
            std::vector<ReceivedCredentialDocument> received;
            for (const auto& [name, document] : documents.GetDocuments())
            {
                if ((document->mFlags & eNetworkDocument_Received) == 0 || name == String("machineidentifiers"))
                    continue;
                String text;
                documents.ReadDocument(name, text);
                ReceivedCredentialDocument& entry = received.emplace_back();
                entry.mName = name;
                const ServiceJsonRead read =
                    name == String("token") ? ReadTokenDocument(text, entry.mAccount, entry.mURLToken, entry.mCohort)
                                            : ReadServiceFields(text, entry.mFields);
                if (read == ServiceJsonRead::TooDeep)
                {
                    error = kUnreadableAnswer;
                    break;
                }
                entry.mbObject = read == ServiceJsonRead::Object;
            }
            if (error.empty())
                for (const ReceivedCredentialDocument& entry : received)
                    ApplyReceivedDocument(*store, entry);
        }
        if (context->mCallback != nullptr)
        {
            Set<String> services;
            if (store != nullptr)
                store->GetCredentialList(services);
            context->mCallback(services, error, context->mpUserData);
        }
    }
    delete context->mpDocuments;
    delete context;
}
