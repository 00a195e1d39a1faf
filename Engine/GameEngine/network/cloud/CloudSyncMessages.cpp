#include "network/cloud/NetworkCloudSync.h"

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "network/ServiceJson.h"
#include "network/cloud/CloudSyncRecords.h"
#include "resources/ResourceDirectory.h"
#include "streams/DataStream.h"
#include "streams/DataStreamOp.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace
{

using CloudJsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Resources read whole into one buffer (a read request counts its bytes in 32 bits).
constexpr uint64_t kMaxCloudReadBytes = 0xFFFFFFFEull;
// Written beside the manifest, then renamed over it.
constexpr const char* kCloudManifestTempSuffix = ".tmp";

void WriteCloudText(CloudJsonWriter& writer, const String& text)
{
    writer.String(text.c_str(), static_cast<rapidjson::SizeType>(text.length()));
}

void WriteCloudWord(CloudJsonWriter& writer, const char* word)
{
    writer.String(word != nullptr ? word : "");
}

bool RefuseCloudAnswer(const CloudLocation& location, const char* why)
{
    return RefuseData("CloudSync", "answer for %s refused: %s", location.mName.c_str(), why);
}

// A member of the required type, or null.
const rapidjson::Value* CloudMember(const rapidjson::Value& object, const char* name)
{
    const auto it = object.FindMember(name);
    return it != object.MemberEnd() ? &it->value : nullptr;
}

String CloudStringMember(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = CloudMember(object, name);
    if (value == nullptr || !value->IsString())
        return String();
    return String(value->GetString(), value->GetStringLength());
}

int64_t CloudInt64Member(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = CloudMember(object, name);
    return value != nullptr && value->IsInt64() ? value->GetInt64() : 0;
}

bool CloudHasInt32(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* value = CloudMember(object, name);
    return value != nullptr && value->IsInt();
}

// What one file answer carries, checked before any record changes.
struct CloudFileAnswer
{
    String mFileName;
    CloudFileAction mAction = eCloudFileAction_Invalid;
    String mUploadURL;
    String mDownloadURL;
    String mHandlerID;
    String mServerHash;
    int64_t mServerSize = 0;
    int64_t mServerFileTime = 0;
};

} // namespace

bool CloudLocation::WriteSessionBody(String& out) const
{
    rapidjson::StringBuffer buffer;
    CloudJsonWriter writer(buffer);
    const Ptr<ResourceConcreteLocation> target = ResourceLocationFind(mTargetLocation);
    writer.StartObject();
    writer.Key("type");
    WriteCloudWord(writer, GetCloudLocationKindWord(mKind));
    writer.Key("location");
    WriteCloudText(writer, mName);
    writer.Key("status");
    writer.String("success");
    writer.Key("numfiles");
    writer.Int(static_cast<int32_t>(mFiles.size()));
    writer.Key("conflicts");
    writer.Int(0);
    writer.Key("errors");
    writer.Int(0);
    writer.Key("files");
    writer.StartArray();
    for (const auto& [name, file] : mFiles)
    {
        // An empty file on disk is counted but not listed. The folder's listing may still name a
        // file removed behind the engine's back, so only a file that opens counts as on disk: a
        // missing one is listed (the service must hear that it is gone).
        if (file.mSize == 0 && target && target->HasResource(Symbol(file.mFileName)) &&
            target->Open(Symbol(file.mFileName), ResourceOpenMode::Read, ResourceDisposition::OpenExisting))
            continue;
        writer.StartObject();
        writer.Key("action");
        writer.String(GetCloudFileActionWord(file.mAction));
        writer.Key("filename");
        WriteCloudText(writer, file.mFileName);
        writer.Key("hash");
        WriteCloudText(writer, file.mHash);
        writer.Key("size");
        writer.Int64(file.mSize);
        writer.Key("filetime");
        writer.Int64(file.mFileTime);
        writer.Key("prevfiletime");
        writer.Int64(file.mPrevFileTime);
        writer.Key("prevhash");
        WriteCloudText(writer, file.mPrevHash);
        writer.Key("serverhash");
        WriteCloudText(writer, file.mServerHash);
        writer.Key("state");
        WriteCloudWord(writer, GetCloudFileLocalStateWord(file.mLocalState));
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    out.append(buffer.GetString(), buffer.GetSize());
    return true;
}

bool NetworkCloudSync::BuildSessionRequest(CloudLocation& location, String& out)
{
    if (location.mRequestKind == eCloudRequestKind_None || location.mKind == eCloudLocationKind_None)
        return false;
    if (location.mbStartSyncSession && location.mRequestKind != eCloudRequestKind_Sync)
        return false;
    for (const auto& [name, file] : location.mFiles)
        if (file.mLocalState == eCloudFileLocalState_Unknown)
            return false;

    String body;
    location.WriteSessionBody(body);
    ++location.mRequestID;

    rapidjson::StringBuffer buffer;
    CloudJsonWriter writer(buffer);
    writer.StartObject();
    writer.Key("action");
    writer.String(GetCloudRequestKindWord(location.mRequestKind));
    writer.Key("start_sync_session");
    writer.Bool(location.mbStartSyncSession);
    writer.Key("disable_sync_lock");
    writer.Bool(false);
    writer.Key("disable_transactions");
    writer.Bool(false);
    writer.Key("requestid");
    writer.Int(location.mRequestID);
    writer.Key("request");
    writer.StartObject();
    writer.EndObject();
    writer.EndObject();
    location.mbStartSyncSession = false;

    // The envelope's one empty object is the request's place; the body is never searched.
    const char* envelope = buffer.GetString();
    const size_t length = buffer.GetSize();
    String text;
    text.reserve(length + body.length());
    size_t from = 0;
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (envelope[i] != '{' || envelope[i + 1] != '}')
            continue;
        text.append(envelope + from, i - from);
        text.append(body);
        from = i + 2;
        ++i;
    }
    text.append(envelope + from, length - from);
    out = std::move(text);
    return true;
}

bool NetworkCloudSync::ReadSessionResponse(CloudLocation& location, const String& answer)
{
    rapidjson::Document document;
    if (ParseServiceJsonObject(document, answer.c_str(), answer.length()) != ServiceJsonRead::Object)
        return RefuseCloudAnswer(location, "no JSON object");
    const rapidjson::Value* name = CloudMember(document, "location");
    if (name == nullptr || !name->IsString() || String(name->GetString(), name->GetStringLength()) != location.mName)
        return RefuseCloudAnswer(location, "another location");
    if (location.mRequestID != 0)
    {
        const rapidjson::Value* id = CloudMember(document, "requestid");
        if (id == nullptr || !id->IsInt() || id->GetInt() != location.mRequestID)
            return RefuseCloudAnswer(location, "another request id");
    }
    const rapidjson::Value* status = CloudMember(document, "status");
    if (status == nullptr || !status->IsString() || std::string_view(status->GetString()) != "success")
        return RefuseCloudAnswer(location, "status is not success");
    if (!CloudHasInt32(document, "errors") || !CloudHasInt32(document, "conflicts") ||
        !CloudHasInt32(document, "numfiles"))
        return RefuseCloudAnswer(location, "a count is no 32-bit integer");
    const rapidjson::Value* type = CloudMember(document, "type");
    if (type == nullptr || !type->IsString())
        return RefuseCloudAnswer(location, "no type");
    const int32_t kind = ParseCloudLocationKind(type->GetString(), type->GetStringLength());
    if (kind == eCloudLocationKind_None)
        return RefuseCloudAnswer(location, "unknown type");
    if (location.mKind != eCloudLocationKind_None && kind != location.mKind)
        return RefuseCloudAnswer(location, "another type");

    const int32_t count = CloudMember(document, "numfiles")->GetInt();
    const rapidjson::Value* files = CloudMember(document, "files");
    std::vector<CloudFileAnswer> answers;
    if (count > 0)
    {
        if (files == nullptr || !files->IsArray() || files->Size() != static_cast<rapidjson::SizeType>(count))
            return RefuseCloudAnswer(location, "files do not match numfiles");
        answers.reserve(static_cast<size_t>(count));
        for (const rapidjson::Value& entry : files->GetArray())
        {
            if (!entry.IsObject())
                return RefuseCloudAnswer(location, "a file answer is no object");
            const rapidjson::Value* fileName = CloudMember(entry, "filename");
            if (fileName == nullptr || !fileName->IsString())
                return RefuseCloudAnswer(location, "a file answer has no filename");
            CloudFileAnswer file;
            file.mFileName = String(fileName->GetString(), fileName->GetStringLength());
            // The name becomes a file name in the player's folders: one plain component only.
            if (file.mFileName.length() != fileName->GetStringLength() ||
                !ResourceDirectory::IsPlainFileName(file.mFileName))
                return RefuseCloudAnswer(location, "a file name is not one path component");
            file.mAction = ParseCloudFileAction(CloudStringMember(entry, "action"));
            file.mUploadURL = CloudStringMember(entry, "uploadurl");
            file.mDownloadURL = CloudStringMember(entry, "downloadurl");
            file.mHandlerID = CloudStringMember(entry, "handlerid");
            file.mServerHash = CloudStringMember(entry, "serverhash");
            // A download is staged under its server hash.
            if (file.mAction == eCloudFileAction_Download && !IsCloudHashText(file.mServerHash))
                return RefuseCloudAnswer(location, "a download's server hash is not an MD5 text");
            file.mServerSize = CloudInt64Member(entry, "serversize");
            file.mServerFileTime = CloudInt64Member(entry, "serverfiletime");
            answers.push_back(std::move(file));
        }
    }
    else if (files != nullptr && !files->IsNull() && !(files->IsArray() && files->Empty()))
    {
        return RefuseCloudAnswer(location, "files without numfiles");
    }

    location.mKind = kind;
    const bool staged = kind == eCloudLocationKind_UserDataSync || kind == eCloudLocationKind_ContentPatch ||
                        kind == eCloudLocationKind_ToolSync;
    bool transfers = false;
    for (CloudFileAnswer& answer : answers)
    {
        auto found = location.mFiles.find(answer.mFileName);
        if (found == location.mFiles.end())
        {
            found = location.mFiles.emplace(answer.mFileName, CloudFileInfo()).first;
            found->second.mFileName = answer.mFileName;
        }
        CloudFileInfo& file = found->second;
        file.mUploadURL = std::move(answer.mUploadURL);
        file.mDownloadURL = std::move(answer.mDownloadURL);
        file.mHandlerID = std::move(answer.mHandlerID);
        // A download staged in this session is committed under the hash it was staged and checked
        // by: the copy the commit moves into place is that one, whatever hash the answer names.
        const bool stagedDownload = staged && location.mRequestKind == eCloudRequestKind_Commit &&
                                    file.mAction == eCloudFileAction_Download &&
                                    file.mState == eCloudFileAction_Download;
        if (!stagedDownload)
        {
            file.mServerHash = std::move(answer.mServerHash);
            file.mServerSize = answer.mServerSize;
        }
        file.mServerFileTime = answer.mServerFileTime;
        if (location.mRequestKind == eCloudRequestKind_Commit)
        {
            if (file.mAction == eCloudFileAction_Invalid)
            {
                file.mAction = answer.mAction;
                file.mState = eCloudFileAction_NoAction;
            }
            else
            {
                file.mState = answer.mAction;
            }
            continue;
        }
        if (answer.mAction != eCloudFileAction_Conflict)
            file.mState = answer.mAction;
        else if (file.mState != eCloudFileAction_DeleteOnServer)
            file.mState = eCloudFileAction_Conflict;
        if (location.mRequestKind == eCloudRequestKind_Sync)
            file.mAction = file.mState;
        transfers = transfers || file.mState == eCloudFileAction_Upload || file.mState == eCloudFileAction_Download ||
                    file.mState == eCloudFileAction_Delete;
    }
    if (transfers)
        location.mFlags |= eCloudLocationFlag_TransfersNeeded;
    return true;
}

bool CloudLocation::WriteManifest(const String& body) const
{
    const Ptr<ResourceConcreteLocation> user = ResourceLocationFind(Symbol(kCloudUserLocationName));
    if (!user)
        return false;
    const String manifestName = mName + kCloudManifestExtension;
    const String tempName = manifestName + kCloudManifestTempSuffix;
    {
        Ptr<DataStream> stream = user->CreateResource(tempName, ResourceOpenMode::ReadWrite);
        if (!stream)
            return false;
        DataStreamOp op;
        op.mpBuffer = const_cast<char*>(body.c_str());
        op.mSize = static_cast<uint32_t>(body.length());
        op.mOffset = 0;
        if (body.length() > kMaxCloudReadBytes || !stream->Write(op) || op.mProcessed != op.mSize)
        {
            stream = nullptr;
            user->Delete(Symbol(tempName));
            return false;
        }
    }
    if (user->Rename(Symbol(tempName), manifestName))
        return true;
    user->Delete(Symbol(tempName));
    return false;
}

bool ReadStreamToString(const Ptr<DataStream>& stream, String& out, bool& bad)
{
    const uint64_t size = stream ? stream->GetSize() : 0;
    if (size == 0 || size > kMaxCloudReadBytes)
    {
        bad = true;
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size + 1]);
    if (!buffer)
        return false;
    DataStreamOp op;
    op.mpBuffer = buffer.get();
    op.mSize = static_cast<uint32_t>(size);
    op.mOffset = 0;
    if (!stream->Read(op) || op.mProcessed != op.mSize)
    {
        bad = true;
        return false;
    }
    buffer[size] = '\0';
    out.assign(buffer.get(), static_cast<size_t>(size));
    return true;
}

bool NetworkCloudSync::ReadManifest(const CloudLocation& location, String& out)
{
    const Ptr<ResourceConcreteLocation> user = ResourceLocationFind(Symbol(kCloudUserLocationName));
    const Symbol name(location.mName + kCloudManifestExtension);
    if (!user || !user->HasResource(name))
        return false;
    bool bad = false;
    const bool read =
        ReadStreamToString(user->Open(name, ResourceOpenMode::Read, ResourceDisposition::OpenExisting), out, bad);
    if (bad)
    {
        EngineLog(LogLevel::Report, "CloudSync", "manifest of %s is empty or unreadable: deleted",
                  location.mName.c_str());
        user->Delete(name);
    }
    return read;
}
