#pragma once

// The named JSON documents of one web-service exchange. Outgoing, the cache builds one JSON object
// whose members are the documents (AddDocument ..., Finish). Incoming, the services answer with a
// multi-document body: a JSON object without white space whose members are named by the answer's
// item key (its "X-VHG-itemKey" header) followed by a document name, plus a "manifest" member
// whose document list gives a result per document. ParseManifest splits such a body, writes every
// received document to the resource "IN_<name>" of the "<Temp>/" location and applies the
// results; ReadDocument then gives a received document's text.
//
// A received document name becomes part of a file name, so it must be one plain path component;
// names the cache sends must not break the JSON object it writes. Any offset the parser computes
// is checked against the body before it is used.
//
// A cache serves one exchange on one thread at a time and takes no lock. The temporary resources
// of received documents outlive the cache (a caller may keep their addresses); the next answer
// that carries a document of the same name overwrites its resource.

#include "address/ResourceAddressString.h"
#include "containers/Map.h"
#include "core/text/String.h"

#include <cstdint>

class ResourceAddress;

enum NetworkDocumentFlags : uint32_t
{
    eNetworkDocument_Received = 2, // arrived in the last parsed answer
    eNetworkDocument_Failed = 4,   // the manifest gave another result than "success", or had none
};

struct NetworkDocument
{
    uint32_t mFlags = 0;
    ResourceAddressString mAddress; // the received document's temporary resource; empty until then
    String mName;
    String mResultText; // the failed results' texts, in the order received
};

class NetworkDocumentCache
{
public:
    // The location the received documents are written to, and their resources' prefix.
    static constexpr const char* kTempLocationName = "<Temp>/";
    static constexpr const char* kReceivedPrefix = "IN_";
    // The longest received document name (one file-name component).
    static constexpr size_t kMaxReceivedNameBytes = 255;

    NetworkDocumentCache();
    ~NetworkDocumentCache();
    NetworkDocumentCache(const NetworkDocumentCache&) = delete;
    NetworkDocumentCache& operator=(const NetworkDocumentCache&) = delete;

    // False for an empty name, or one holding any of ! * / < > ? (names the services refuse), or
    // a double quote, a backslash or a control character (which the outgoing object would carry
    // unescaped).
    static bool IsValidDocumentName(const String& name);

    // Appends the member name:json (the json text unchanged) and enters a new document of that
    // name, replacing an earlier one. False, changing nothing, for an invalid name.
    bool AddDocument(const String& name, const String& json);
    // The same with the whole content of a resource as the json text (up to its first zero byte).
    // False, changing nothing, for an invalid name, a missing location or stream, an empty
    // resource or a failed read.
    bool AddDocumentFromResource(const String& name, const ResourceAddress& address);
    // Closes the object and answers its text, the request body.
    const String& Finish();
    // Starts a new outgoing object; the documents stay.
    void Reset();

    // Splits a multi-document answer under its item key. The error is empty on success, else
    // "Parse Error", "Missing Body" or "Missing Manifest".
    void ParseManifest(String& error, const String& body, const String& itemKey);

    // The received document's text (up to its first zero byte) into text and an empty answer; or
    // "Missing" (text unchanged) when the cache has no such document or its resource cannot be read.
    String ReadDocument(const String& name, String& text);
    // The document's temporary resource address and an empty answer, or "Missing".
    String GetDocumentAddress(const String& name, ResourceAddressString& address);

    const String& GetText() const { return mText; }
    // By name, in key order.
    const Map<String, NetworkDocument*>& GetDocuments() const { return mDocuments; }

private:
    bool AppendMember(const String& name, const char* json, size_t length);
    // The document of that name, made and entered when absent; null without memory.
    NetworkDocument* EnterDocument(const String& name);
    bool ReceiveDocument(const String& name, const char* content, size_t length);
    void ApplyDocumentList(String& error, const String& manifest);

    String mText;
    Map<String, NetworkDocument*> mDocuments;
};
