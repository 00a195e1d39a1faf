#pragma once
// A resource that holds other resources: a table of entries and, in the same file, the serialised
// bytes of each entry's object. Once attached to its handle record it mounts itself as a concrete
// location ("bundle" scheme), so the resources inside are loaded and listed through the ordinary
// resource path. Bundles nest: an entry may itself be a bundle.
//
// Saving serialises the bundle into memory, points the stored entries at the new bytes, and
// replaces the file on disk in one durable step (BundleFileWriter): a failed or interrupted save
// leaves the old file whole. A bundle's data lives in memory: read in one piece with the bundle,
// or kept from the save that wrote it. Entries whose objects are not loaded are copied as raw bytes, never
// deserialised, so they stay byte-identical across any number of saves.
//
// Every operation runs on the main thread.
#include "containers/Set.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "core/text/Symbol.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleBase.h"

#include <atomic>
#include <cstdint>
#include <vector>

class DataStream;
class HandleObjectInfo;
class MetaStream;
class ResourceAddress;
class ResourceConcreteLocation;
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
    // Attempts a save makes at writing the file before it reports the failure.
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

    // The stored form: the members, the entry table and the entries' bytes (both directions).
    int32_t Serialize(MetaStream& stream);
    // Mounts the bundle's location once the object is set on its record.
    int32_t OnAttached(HandleObjectInfo* pRecord);
    // Serialises into memory and replaces the target file durably.
    int32_t Save(ResourceSaveRequest& request);
    // Writes a new bundle file at the request's target holding this bundle's entries byte for byte
    // (entries never loaded are never read as objects) and hands the new bundle back.
    int32_t CopyTo(ResourceCopyRequest& request);

    int32_t GetEntryCount() const { return static_cast<int32_t>(mResourceInfo.size()); }
    ResourceInfo& GetEntry(int32_t index) { return mResourceInfo[static_cast<size_t>(index)]; }
    const Ptr<DataStream>& GetDataStream() const { return mpDataStream; }
    const Ptr<ResourceConcreteLocation>& GetLocation() const { return mpLocation; }
    HandleObjectInfo* GetRecord() const { return mpRecord; }

    // Every bundle alive, in construction order.
    static int32_t GetBundleCount();
    // Writes in progress, engine-wide (a save is in progress while above 0).
    static int32_t GetPendingTransferCount();

    int32_t mVersion = 0;
    String mName;

private:
    void ReleaseEntry(ResourceInfo& entry);
    void RemoveEntryAt(size_t index);
    bool WriteEntries(MetaStream& stream);
    bool ReadTable(MetaStream& stream);
    void WriteTable(MetaStream& stream);
    void WriteCarriedOver(MetaStream& stream, ResourceInfo& entry);
    bool WriteBytes(MetaStream& stream, ResourceBundle& source, const ResourceInfo& entry);
    bool WriteToLocation(ResourceSaveRequest& request, const Ptr<DataStream>& bytes);
    void Link();
    void Unlink();

    ResourceBundle* mpPrev = nullptr;
    ResourceBundle* mpNext = nullptr;
    Ptr<ResourceConcreteLocation> mpLocation;
    std::vector<ResourceInfo> mResourceInfo;
    Ptr<DataStream> mpDataStream;
    // The record the bundle is attached to; the record outlives its object, so no reference.
    HandleObjectInfo* mpRecord = nullptr;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<ResourceBundle>) { return "ResourceBundle"; }
template <>
MetaClassDescription* GetMetaClassDescription<ResourceBundle>();

// True while a bundle save is in progress.
bool IsSavingBundles();
