#pragma once

// The one process-wide index of handle object records: every handle that names a resource finds
// its record here, so all handles to one resource share one record.
//
// Eight shards chosen by the low 3 bits of the resource name CRC, each under its own critical
// section (no table-wide lock; an operation holds at most one shard lock at a time). A shard keeps
// its records in an array of {CRC, record} ordered by name CRC (unsigned), equal names in insertion
// order, whose newest records wait unordered at its end until a walk needs the order (listing is
// amortised constant time), and in a hash index by CRC that lookups use; walks may erase the
// current record and go on. The table holds one reference of every record it lists.
//
// Operations that find nothing or must refuse answer the shared empty record (or a handle to it).

#include "core/text/Symbol.h"
#include "resources/HandleBase.h"

#include <cstddef>
#include <cstdint>

class HandleObjectInfo;
class MetaClassDescription;
class ObjCacheEvictionPool;
class ResourceAddress;
struct HandleObjectInfoShard;

class HandleObjectInfoTable
{
public:
    static constexpr int32_t kShardCount = 8;

    // Walk actions answered by callbacks.
    enum : int32_t
    {
        eWalk_Continue = 0,
        eWalk_Stop = 1,
        eWalk_EraseContinue = 2,
        eWalk_EraseStop = 3,
    };
    typedef int32_t (*Callback)(HandleObjectInfo* pRecord, void* pUserData);

    class Visitor
    {
    public:
        virtual ~Visitor() = default;
        virtual int32_t Visit(HandleObjectInfo* pRecord) = 0;
    };

    // Position of a resumable walk: the shard and the name CRC where it stopped.
    struct Cursor
    {
        int32_t mShard = 0;
        uint64_t mCrc = 0;
    };

    // Creates the global table (and, while no object cache does it, the shared empty record).
    static bool Initialize();
    // Unlists every record (without dropping the table's references) and deletes the table.
    static void Shutdown();
    static HandleObjectInfoTable* Get();

    // The record of the address and type with one reference taken for the caller. An empty name
    // or a record of another type gives the shared empty record.
    HandleObjectInfo* FindOrCreate(const ResourceAddress& address, MetaClassDescription* pType);
    HandleBase FindOrCreateHandle(const ResourceAddress& address, MetaClassDescription* pType);
    // Never creates.
    HandleBase Find(const ResourceAddress& address);
    HandleBase FindByObject(const void* pObject);
    bool Contains(const ResourceAddress& address);
    // Lists the object under the address, replacing the object of a listed record.
    HandleBase InsertObject(const ResourceAddress& address, void* pObject, MetaClassDescription* pType);
    // The listed record (its object left alone), else a new one holding the object.
    HandleBase FindOrInsert(const ResourceAddress& address, void* pObject, MetaClassDescription* pType);
    // The listed record (its object left alone); when there is none, `pMake(pContext)` makes the
    // object and a new record lists it, under the same lock, so the name is looked up once.
    // `*ppMade` is the object made: null when a listed record answered or nothing could be made.
    // As Find, an address without a scheme answers the empty record; as InsertObject, an empty name
    // makes the object and answers the empty record.
    HandleBase FindOrInsertMade(const ResourceAddress& address, MetaClassDescription* pType, void* (*pMake)(void*),
                                void* pContext, void** ppMade);
    // Lists the object under {"vhcache", name} (a generated name for the empty Symbol). Without
    // keepWhenUnreferenced the record does not own the object and leaves the table with its last
    // outside handle.
    HandleBase AddTemporary(void* pObject, MetaClassDescription* pType, bool keepWhenUnreferenced, Symbol name);
    // A temporary record that is never listed (freed when its count reaches 0).
    HandleBase CreateRecord(Symbol name, void* pObject, MetaClassDescription* pType, bool owned);
    // Unloads and unlists a record only the table refers to; true when it did.
    bool RemoveUnreferenced(HandleObjectInfo* pRecord);
    bool ReleaseAndRemove(HandleBase& handle);
    void Unlink(HandleObjectInfo* pRecord);
    void Rename(const ResourceAddress& address, Symbol newName);
    void RenameRecord(HandleObjectInfo* pRecord, Symbol newName);

    // Every record of shards 0 to 7 in key order, each shard under its lock.
    void ForEach(Callback callback, void* pUserData);
    void ForEachVisitor(Visitor& visitor);
    // The resumable walk; true when it reached the end of shard 7 (the cursor is then {8, 0}).
    bool ForEachFrom(Cursor& cursor, Callback callback, void* pUserData);
    // ForEachFrom with an eviction pool's candidate filter called inline: the pools walk every
    // frame.
    bool ForEachFromForEviction(Cursor& cursor, ObjCacheEvictionPool& pool);
    int32_t GetCount();
    // Erases the record from the shard, drops the table's reference, answers the record that
    // followed it (null at the end).
    HandleObjectInfo* EraseAndNext(int32_t shard, HandleObjectInfo* pRecord);

    static int32_t ShardOf(uint64_t nameCrc) { return static_cast<int32_t>(nameCrc & 7u); }

private:
    HandleObjectInfoTable();
    ~HandleObjectInfoTable();
    HandleObjectInfoTable(const HandleObjectInfoTable&) = delete;
    HandleObjectInfoTable& operator=(const HandleObjectInfoTable&) = delete;

    HandleObjectInfo* FindInShard(HandleObjectInfoShard& shard, const ResourceAddress& address);
    HandleObjectInfo* InsertInShard(HandleObjectInfoShard& shard, const ResourceAddress& address, void* pObject,
                                    MetaClassDescription* pType, uint32_t extraFlags);
    // InsertInShard after the caller's own FindInShard under the same lock answered pFound (null:
    // a new record is listed), so the name is looked up once.
    HandleObjectInfo* PlaceInShard(HandleObjectInfoShard& shard, const ResourceAddress& address,
                                   HandleObjectInfo* pFound, void* pObject, MetaClassDescription* pType,
                                   uint32_t extraFlags);
    // Both call visit(record) for the walk action of each record (defined beside their callers).
    template <class Visit>
    bool WalkShard(int32_t shardIndex, size_t start, Visit& visit, uint64_t* pStoppedAt);
    template <class Visit>
    bool WalkFrom(Cursor& cursor, Visit& visit);

    HandleObjectInfoShard* mShards;
    bool mbOwnsEmptyRecord = false;
};
