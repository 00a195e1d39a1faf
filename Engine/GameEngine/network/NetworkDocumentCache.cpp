#include "network/NetworkDocumentCache.h"

#include "address/ResourceAddress.h"
#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "core/text/Symbol.h"
#include "streams/DataStream.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace
{

constexpr const char* kParseError = "Parse Error";
constexpr const char* kMissing = "Missing";
// A document list starts with this prefix; each entry's member names are three and six bytes.
constexpr const char kDocListPrefix[] = "{\"doclist\":[";
constexpr size_t kDocListPrefixLength = sizeof(kDocListPrefix) - 1;
// From the end of the prefix or of the previous entry to the document name: {"doc":"
constexpr size_t kToEntryName = 8;
// From the name's closing quote to the result: ","result":"
constexpr size_t kToEntryResult = 12;
// From the result's closing quote past the entry: "},
constexpr size_t kPastEntry = 3;
// Resources read whole into one buffer (a read request counts its bytes in 32 bits).
constexpr uint64_t kMaxReadBytes = 0xFFFFFFFEull;

Ptr<ResourceConcreteLocation> FindTempLocation()
{
    return ResourceLocationFind(Symbol(NetworkDocumentCache::kTempLocationName));
}

// A received name becomes part of a file name in "<Temp>/": one plain path component.
bool IsReceivedDocumentName(const String& name)
{
    if (name.empty() || name.length() > NetworkDocumentCache::kMaxReceivedNameBytes)
        return false;
    if (name == "." || name == "..")
        return false;
    for (size_t i = 0; i < name.length(); ++i)
    {
        const char c = name[i];
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    }
    return true;
}

// The whole stream into text, up to its first zero byte; false when it is empty, too large, no
// memory is left or the read fails.
bool ReadWholeStream(const Ptr<DataStream>& stream, String& text)
{
    const uint64_t size = stream->GetSize();
    if (size == 0 || size > kMaxReadBytes)
        return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]);
    if (!buffer)
        return false;
    DataStreamOp op;
    op.mpBuffer = buffer.get();
    op.mSize = static_cast<uint32_t>(size);
    op.mOffset = 0;
    if (!stream->Read(op) || op.mProcessed != op.mSize)
        return false;
    buffer[size] = '\0';
    text = String(buffer.get());
    return true;
}

} // namespace

NetworkDocumentCache::NetworkDocumentCache() : mText("{") {}

NetworkDocumentCache::~NetworkDocumentCache()
{
    // Documents only added for sending have no resource of their own; what a received document
    // wrote stays for whoever kept its address.
    Ptr<ResourceConcreteLocation> temp = FindTempLocation();
    for (auto& entry : mDocuments)
    {
        NetworkDocument* document = entry.second;
        if (temp && !(document->mFlags & eNetworkDocument_Received) && !document->mAddress.mName.empty())
            temp->Delete(Symbol(document->mAddress.mName));
        delete document;
    }
    mDocuments.clear();
    mText = "{";
}

bool NetworkDocumentCache::IsValidDocumentName(const String& name)
{
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.length(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || std::strchr("!*/<>?\"\\", c) != nullptr)
            return false;
    }
    return true;
}

bool NetworkDocumentCache::AppendMember(const String& name, const char* json, size_t length)
{
    String member;
    const bool built = (mText.length() <= 1 || member.append(",")) && member.append("\"") && member.append(name) &&
                       member.append("\":") && member.append(json, length);
    return built && mText.append(member);
}

NetworkDocument* NetworkDocumentCache::EnterDocument(const String& name)
{
    auto found = mDocuments.find(name);
    if (found != mDocuments.end())
        return found->second;
    auto* document = new (std::nothrow) NetworkDocument;
    if (document == nullptr)
        return nullptr;
    document->mName = name;
    mDocuments[name] = document;
    return document;
}

bool NetworkDocumentCache::AddDocument(const String& name, const String& json)
{
    if (!IsValidDocumentName(name))
        return false;
    auto* document = new (std::nothrow) NetworkDocument;
    if (document == nullptr || !AppendMember(name, json.c_str(), json.length()))
    {
        delete document;
        return false;
    }
    document->mName = name;
    NetworkDocument*& slot = mDocuments[name];
    delete slot;
    slot = document;
    return true;
}

bool NetworkDocumentCache::AddDocumentFromResource(const String& name, const ResourceAddress& address)
{
    if (!IsValidDocumentName(name))
        return false;
    const ResourceAddress* parent = address.GetConcreteLocation();
    Ptr<ResourceConcreteLocation> location =
        parent != nullptr ? ResourceConcreteLocationFindByAddress(*parent) : Ptr<ResourceConcreteLocation>();
    if (!location)
        return false;
    Ptr<DataStream> stream =
        location->Open(address.GetResourceName(), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    String json;
    if (!stream || !ReadWholeStream(stream, json))
        return false;
    return AddDocument(name, json);
}

const String& NetworkDocumentCache::Finish()
{
    mText.append("}");
    return mText;
}

void NetworkDocumentCache::Reset()
{
    mText = "{";
}

bool NetworkDocumentCache::ReceiveDocument(const String& name, const char* content, size_t length)
{
    NetworkDocument* document = EnterDocument(name);
    if (document == nullptr)
        return false;
    document->mFlags = 0;
    document->mResultText.clear();
    Ptr<ResourceConcreteLocation> temp = FindTempLocation();
    if (!temp || length > kMaxReadBytes)
        return false;
    const String fileName = String(kReceivedPrefix) + name;
    Ptr<DataStream> stream = temp->CreateResource(fileName, ResourceOpenMode::Write);
    if (!stream)
        return false;
    DataStreamOp op;
    op.mpBuffer = const_cast<char*>(content);
    op.mSize = static_cast<uint32_t>(length);
    op.mOffset = 0;
    if (!stream->Write(op) || op.mProcessed != op.mSize)
        return false;
    document->mFlags = eNetworkDocument_Received;
    document->mAddress = temp->GetAddress().CreateChildString(fileName);
    return true;
}

void NetworkDocumentCache::ParseManifest(String& error, const String& body, const String& itemKey)
{
    error.clear();
    if (!FindTempLocation())
    {
        error = kParseError;
        return;
    }
    if (body.length() < 2 || body[0] != '{' || body[1] != '"')
    {
        error = "Missing Body";
        return;
    }
    // Parts are found by searching for the key: an empty one finds one everywhere.
    if (itemKey.empty())
    {
        error = kParseError;
        return;
    }
    const size_t length = body.length();
    String manifest;
    size_t p = 2;
    for (;;)
    {
        p += itemKey.length();
        const size_t q = p < length ? body.find('"', p) : String::npos;
        if (q == String::npos || q <= p)
        {
            error = kParseError;
            return;
        }
        const String name = body.substr(p, q - p);
        // The content runs from after the name's quote and colon to two bytes before the next
        // key (its comma and quote), or to the closing brace after the last part.
        const size_t c = q + 2;
        const size_t n = c < length ? body.find(itemKey, c) : String::npos;
        const bool last = n == String::npos;
        const size_t end = last ? length - 1 : n - 2;
        if (c >= length || end <= c)
        {
            error = kParseError;
            return;
        }
        if (name == "manifest")
            manifest = body.substr(c, end - c);
        else if (!IsReceivedDocumentName(name) || !ReceiveDocument(name, body.c_str() + c, end - c))
        {
            error = kParseError;
            return;
        }
        if (last)
            break;
        p = n;
    }
    if (manifest.empty())
    {
        for (auto& entry : mDocuments)
            entry.second->mFlags |= eNetworkDocument_Failed;
        error = "Missing Manifest";
        return;
    }
    if (manifest.length() < kDocListPrefixLength ||
        std::memcmp(manifest.c_str(), kDocListPrefix, kDocListPrefixLength) != 0)
        return;
    ApplyDocumentList(error, manifest);
}

void NetworkDocumentCache::ApplyDocumentList(String& error, const String& manifest)
{
    size_t o = kDocListPrefixLength;
    for (;;)
    {
        o += kToEntryName;
        const size_t q = manifest.find('"', o);
        if (q == String::npos || q <= o)
        {
            error = kParseError;
            return;
        }
        const String name = manifest.substr(o, q - o);
        const size_t o2 = q + kToEntryResult;
        const size_t q2 = manifest.find('"', o2);
        if (q2 == String::npos || q2 <= o2)
        {
            error = kParseError;
            return;
        }
        const String result = manifest.substr(o2, q2 - o2);
        auto found = mDocuments.find(name);
        if (found != mDocuments.end())
        {
            NetworkDocument* document = found->second;
            if (result == "success")
            {
                document->mFlags &= ~static_cast<uint32_t>(eNetworkDocument_Failed);
                document->mResultText.clear();
            }
            else
            {
                document->mFlags |= eNetworkDocument_Failed;
                document->mResultText.append(result);
            }
        }
        o = q2 + kPastEntry;
        if (o >= manifest.length() - 1)
            return;
    }
}

String NetworkDocumentCache::ReadDocument(const String& name, String& text)
{
    auto found = mDocuments.find(name);
    Ptr<ResourceConcreteLocation> temp = FindTempLocation();
    if (found == mDocuments.end() || !temp)
        return String(kMissing);
    const String& resourceName = found->second->mAddress.mName;
    Ptr<DataStream> stream = resourceName.empty() ? Ptr<DataStream>()
                                                  : temp->Open(Symbol(resourceName), ResourceOpenMode::Read,
                                                               ResourceDisposition::OpenExisting);
    String content;
    if (!stream || !ReadWholeStream(stream, content))
        return String(kMissing);
    text = std::move(content);
    return String();
}

String NetworkDocumentCache::GetDocumentAddress(const String& name, ResourceAddressString& address)
{
    auto found = mDocuments.find(name);
    if (found == mDocuments.end())
        return String(kMissing);
    address = found->second->mAddress;
    return String();
}
