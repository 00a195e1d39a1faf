#pragma once
// A resource that holds other resources: a table of entries and, in the same file, the serialised
// bytes of each entry's object. Once attached to its handle record it mounts itself as a concrete
// location ("bundle" scheme), so the resources inside are loaded and listed through the ordinary
// resource path. Bundles nest: an entry may itself be a bundle.
//
// Saving serialises the bundle into memory on the calling thread, points the stored entries at the
// new bytes, and replaces the file on disk in one durable step (BundleFileWriter) as a job; its
// completion runs on the main thread. A failed or interrupted save leaves the old file whole. A
// bundle has at most one transfer (write or copy) pending: every save and every read through its
// location completes the pending one first. Without job workers the transfer runs at once.
//
// A bundle's data lives in memory: read in one piece with the bundle, or kept from the save that
// wrote it. Entries whose objects are not loaded are copied as raw bytes, never deserialised, so
// they stay byte-identical across any number of saves.
//
// Every operation runs on the main thread.
#include "containers/DCArray.h"
#include "containers/Set.h"
#include "core/jobs/CallbackQueues.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleBase.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

class DataStream;
class HandleObjectInfo;
class MetaStream;
class ResourceAddress;
class ResourceConcreteLocation;
struct BundleTransfer;
struct SerializedVersionMemberDesc;
struct ResourceCopyRequest;
struct ResourceSaveRequest;

class ResourceBundle
{
public:
    struct ResourceInfo
    {
        enum State : int32_t
        {
            eState_Fresh = 0,
            eState_Stored = 1,      // the bytes are in the bundle's data stream
            eState_FromHandle = 2,  // an outside handle's object is written at the next save
            eState_Created = 3,     // a new object made in the bundle is written at the next save
            eState_CarriedOver = 4, // copied at the next save from the current save bundle
        };
        static constexpr int32_t kNameBytes = 16;

        // The name text cut to 15 characters, zero-filled.
        void SetNameText(const char* pText);
        String GetNameText() const;

        int32_t mState = eState_Fresh;
        char mName[kNameBytes] = {};
        Symbol mResNameSymbol;
        uint32_t mStreamOffset = 0;
        uint32_t mStreamSize = 0;
        HandleBase mHandle;
        MetaClassDescription* mpType = nullptr;
    };

    // Nested bundles are walked at most this deep (a damaged or hostile file may nest without end).
    static constexpr int32_t kMaxNesting = 16;
    // Attempts a transfer (a save's write, a copy's read) makes before it reports the failure.
    static constexpr int32_t kMaxWriteAttempts = 3;
    // A data section up to this size is read into memory when the bundle is read.
    static constexpr uint64_t kMaxInMemoryData = 256ull << 20;

    ResourceBundle();
    ~ResourceBundle();
    ResourceBundle(const ResourceBundle& other);
    ResourceBundle& operator=(const ResourceBundle&) = delete;

    // The handle of the entry of that name, or a new entry holding a new object of the type. Only
    // for an attached bundle: otherwise the empty handle.
    HandleBase GetOrAddResource(const String& name, MetaClassDescription* pType);
    // Puts an outside resource into the bundle: its object is written at the next save.
    void AddResource(const HandleBase& handle);
    // The entry of the handle's name (a new one when absent) is copied at the next save from the
    // same-named entry of the save manager's current bundle.
    void MarkResourceCarriedOver(const HandleBase& handle);
    // Releases and removes every entry of the name, each replaced by the last entry.
    bool RemoveResource(const Symbol& name);
    int32_t RemoveResources(const Set<Symbol, std::less<Symbol>>& names);

    ResourceInfo* FindEntry(const Symbol& name);
    HandleBase FindResource(const Symbol& name);
    // The entry's handle, made from its address in this bundle when empty (attached bundles only).
    HandleBase GetHandle(ResourceInfo& entry);
    // A stored entry's bytes as a sub-stream of the data stream, under the "bundle" address of the
    // name inside `parent` (the data stream's address when null); null for any other entry.
    Ptr<DataStream> OpenResourceStream(const Symbol& name, const ResourceAddress* pParent = nullptr);
    String GetResourceName(const Symbol& name);
    // Adds the name of every entry of the type (every entry when the type is null).
    void GetResourceNames(Set<Symbol, std::less<Symbol>>& out, MetaClassDescription* pType);

    // Points the data streams of this bundle and of its loaded nested bundles into a stream read
    // from a bundle file.
    void AttachDataStreams(MetaStream& stream, int32_t depth = 0);
    void DropDataStreams(int32_t depth = 0);
    // Stores the token of the pending transfer in this bundle and its loaded nested bundles (an
    // empty token clears it).
    void SetPendingToken(const CallbackToken& token, int32_t depth = 0);
    bool HasPendingTransfer() const { return mPendingToken.HasRecord(); }
    // Runs the completion of the pending transfer here, waiting for its job first, until none is
    // pending (a failed write may start its next attempt).
    void CompletePendingTransfer();

    // The stored form: the members, the entry table and the entries' bytes (both directions).
    int32_t Serialize(MetaStream& stream);
    // Mounts the bundle's location once the object is set on its record.
    int32_t OnAttached(HandleObjectInfo* pRecord);
    // Serialises into memory and starts replacing the target file durably. Succeeds once the write
    // has started (with workers) or has been done (without them).
    int32_t Save(ResourceSaveRequest& request);
    // Hands back a new bundle sharing this bundle's entries and starts reading this bundle's data;
    // once read, the new bundle is saved at the request's target, its entries byte for byte
    // (entries never loaded are never read as objects).
    int32_t CopyTo(ResourceCopyRequest& request);
    // Completions of the transfers, on the main thread (the argument is the transfer).
    static void OnWriteDone(void* pTransfer);
    static void OnCopyReadDone(void* pTransfer);

    int32_t GetEntryCount() const { return mResourceInfo.mSize; }
    ResourceInfo& GetEntry(int32_t index) { return mResourceInfo[index]; }
    const Ptr<DataStream>& GetDataStream() const { return mpDataStream; }
    const Ptr<ResourceConcreteLocation>& GetLocation() const { return mpLocation; }
    HandleObjectInfo* GetRecord() const { return mpRecord; }

    // Every bundle alive, in construction order.
    static int32_t GetBundleCount();
    // Writes and copies in progress, engine-wide (a save is in progress while above 0).
    static int32_t GetPendingTransferCount();
    // One of the save game's metadata property sets, whose records are flagged as registered
    // embedded data.
    static bool IsMetadataName(const Symbol& name);
    // Where the entry table lies in the object (for the type description).
    static size_t GetResourceInfoOffset();

    int32_t mVersion = 0;
    String mName;

private:
    std::span<ResourceInfo> Entries() { return {mResourceInfo.mpStorage, static_cast<size_t>(mResourceInfo.mSize)}; }
    void ReleaseEntry(ResourceInfo& entry);
    void RemoveEntryAt(int32_t index);
    bool WriteEntries(MetaStream& stream);
    bool ReadTable(MetaStream& stream);
    void WriteTable(MetaStream& stream);
    void WriteCarriedOver(MetaStream& stream, ResourceInfo& entry);
    bool WriteBytes(MetaStream& stream, ResourceBundle& source, const ResourceInfo& entry);
    // The write of the serialised bytes to the request's target, made ready on the main thread;
    // null when the target cannot be written.
    BundleTransfer* PrepareWrite(ResourceSaveRequest& request, const Ptr<DataStream>& bytes);
    // Runs the transfer's work as a job and posts the completion with a token stored in this
    // bundle; without workers the work and then the completion run here.
    void Launch(BundleTransfer* pTransfer, void (*completion)(void*));
    // Where the handler of older files' stored members puts what it reads.
    struct LegacyReadState
    {
        ResourceBundle* mpBundle = nullptr;
        int32_t mNextEntry = 0; // the entry that the next stored name and type belong to
        bool mbFailed = false;
    };
    // The handler of stored members of older files (entries before the explicit table).
    static bool LegacyMemberHandler(MetaStream* pStream, const SerializedVersionMemberDesc* pMember, void* pUserData);
    void Link();
    void Unlink();

    ResourceBundle* mpPrev = nullptr;
    ResourceBundle* mpNext = nullptr;
    Ptr<ResourceConcreteLocation> mpLocation;
    DCArray<ResourceInfo> mResourceInfo;
    Ptr<DataStream> mpDataStream;
    CallbackToken mPendingToken;
    // The record the bundle is attached to; the record outlives its object, so no reference.
    HandleObjectInfo* mpRecord = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceBundle>)
{
    return "ResourceBundle";
}
template <>
MetaClassDescription* GetMetaClassDescription<ResourceBundle>();
constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceBundle::ResourceInfo>)
{
    return "ResourceBundle::ResourceInfo";
}
template <>
MetaClassDescription* GetMetaClassDescription<ResourceBundle::ResourceInfo>();

// True while a bundle save is in progress.
bool IsSavingBundles();
