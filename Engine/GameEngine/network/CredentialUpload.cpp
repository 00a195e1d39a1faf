#include "core/diag/Diagnostics.h"
#include "network/CredentialSetValues.h"
#include "network/CredentialStore.h"
#include "network/HttpMethod.h"
#include "network/HttpRequest.h"
#include "network/NetworkDocumentCache.h"
#include "network/ServiceHeaders.h"
#include "network/ServiceURL.h"

#include <rapidjson/document.h>

#include <climits>
#include <cstdio>
#include <new>

namespace
{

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

bool ParseJsonObject(rapidjson::Document& document, const String& text)
{
    document.Parse(text.c_str(), text.length());
    return !document.HasParseError() && document.IsObject();
}

// The member when it is a string, else the empty text.
String StringMember(const rapidjson::Value& object, const char* name)
{
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString())
        return String();
    return String(it->value.GetString(), it->value.GetStringLength());
}

// The account's tokens and cohort. Any answer that is no object removes them.
void ApplyTokenDocument(CredentialStore& store, const String& text)
{
    String account;
    String urlToken;
    String cohort;
    if (!ReadTokenDocument(text, account, urlToken, cohort))
        EngineLog(LogLevel::Report, "Credentials", "the token document is no JSON object; the token is cleared");
    SetServiceToken(account);
    store.SetAccountURLToken(urlToken);
    AddCustomerCohortHeader(cohort);
}

void CompleteUpload(HttpAsyncRequest* request, void* context)
{
    CredentialStore::OnTokenResponse(request, static_cast<CredentialUploadContext*>(context));
}

} // namespace

bool ReadTokenDocument(const String& text, String& account, String& urlToken, String& cohort)
{
    account.clear();
    urlToken.clear();
    cohort.clear();
    rapidjson::Document document;
    if (!ParseJsonObject(document, text))
        return false;
    account = StringMember(document, "account");
    urlToken = StringMember(document, "urltoken");
    cohort = StringMember(document, "customercohort");
    return true;
}

Map<String, String> ReadServiceFields(const String& text)
{
    Map<String, String> fields;
    rapidjson::Document document;
    if (text.empty() || !ParseJsonObject(document, text))
        return fields;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
    {
        const String name(it->name.GetString(), it->name.GetStringLength());
        if (it->value.IsString())
            fields[name] = String(it->value.GetString(), it->value.GetStringLength());
        else if (it->value.IsInt())
            fields[name] = String::Format("%d", it->value.GetInt());
    }
    return fields;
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
            for (const auto& [name, document] : documents.GetDocuments())
            {
                if ((document->mFlags & eNetworkDocument_Received) == 0 || name == String("machineidentifiers"))
                    continue;
                String text;
                documents.ReadDocument(name, text);
                if (name == String("token"))
                    ApplyTokenDocument(*store, text);
                else
                    store->AddCredential(name, ReadServiceFields(text), false, nullptr, nullptr);
            }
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
