#include "render/D3DMesh.h"

#include "address/ResourceAddress.h"
#include "core/diag/Diagnostics.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "render/materials/QXMaterialData.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "streams/MetaStream.h"
#include "streams/MetaStreamSerializeDefault.h"

#include <new>

namespace
{
constexpr const char* kD3DMeshCategory = "Mesh";
constexpr uint32_t kStoredResourceBytes = 20; // its name, its type and its block's size

// A mesh is drawn with its materials: once it is read, each material set is loaded (on the main
// thread now; inside an asynchronous load it follows as a child of the load reading the mesh), so
// that a set that cannot load shows when the mesh does, not at its first draw.
void LoadMaterialSets(const D3DMesh& mesh, MetaStream& stream)
{
    const DCArray<QXMeshMaterial>& materials = mesh.mMeshData.mMaterials;
    int32_t withData = 0;
    for (int32_t i = 0; i < materials.GetSize(); ++i)
    {
        const Handle<PropertySet>& hMaterial = materials[i].mhMaterial;
        HandleObjectInfo* record = hMaterial.IsEmpty() ? nullptr : hMaterial.GetHandleObjectInfo();
        if (record == nullptr)
            continue;
        if (!hMaterial.IsLoaded())
            record->LoadOrQueueRead(&stream);
        if (hMaterial.IsLoaded() && GetMaterialCompiledData(hMaterial) != nullptr)
            ++withData;
    }
    EngineLog(LogLevel::Diagnostic, kD3DMeshCategory, "%s read with %d of %d material sets holding material data\n",
              mesh.mName.c_str(), withData, materials.GetSize());
}

MetaClassDescription* MeshType()
{
    return GetMetaClassDescription<D3DMesh>();
}

// A new set for the mesh properties: flag 0x10000, filled from the mesh data.
struct PropertySetMaker
{
    const QXMeshData* mpData;
};

void* MakeMeshPropertySet(void* pContext)
{
    auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    if (set != nullptr)
    {
        set->mPropertyFlags.Set(PropertySet::ePropFlag_Excluded);
        static_cast<PropertySetMaker*>(pContext)->mpData->AddPropertyKeys(*set);
    }
    return set;
}

int32_t ReadInternalResource(MetaStream& stream, DCArray<HandleBase>& resources)
{
    Symbol name;
    uint64_t typeHash = 0;
    stream.SerializeSymbol(&name);
    stream.SerializeUInt64(&typeHash);
    stream.BeginBlock();
    MetaClassDescription* type = FindMetaClassDescription(typeHash);
    if (type == nullptr)
    {
        // A type this engine does not know: its block is passed over.
        stream.EndBlock();
        return eMetaOp_Succeed;
    }
    void* object = type->New();
    if (object == nullptr)
    {
        stream.EndBlock();
        return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kD3DMeshCategory, "no %s for an embedded resource",
                              type->GetName().c_str());
    }
    if (!stream.EnterNesting())
    {
        type->Delete(object);
        stream.EndBlock();
        return RefuseDataWith(int32_t(eMetaOp_Fail), kD3DMeshCategory, "embedded resources nested too deeply");
    }
    const int32_t result =
        PerformMetaOperation(object, type, nullptr, eMetaOpId_Serialize, &MetaOperation_SerializeDefault, &stream);
    stream.LeaveNesting();
    stream.EndBlock();
    if (result != eMetaOp_Succeed)
    {
        type->Delete(object);
        return result;
    }
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    const ResourceAddress address(name, ResourceAddress::eScheme_VHCache);
    HandleBase handle = cache != nullptr ? cache->Find(address) : HandleBase();
    HandleObjectInfo* found = handle.IsInTable() ? handle.GetHandleObjectInfo() : nullptr;
    if (found != nullptr && found->GetObject() != nullptr)
    {
        // Another mesh of the same file holds the resource already: it is shared and this copy
        // goes. A resource of another type under that name is never replaced.
        type->Delete(object);
        if (found->GetType() != type)
            return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kD3DMeshCategory,
                                  "embedded resource %s is held under another type", name.AsString());
    }
    else
    {
        handle = cache != nullptr ? cache->AddObject(address, object, type) : HandleBase();
        if (!handle.IsInTable())
        {
            type->Delete(object);
            return RefuseDataWith(int32_t(eMetaOp_OutOfMemory), kD3DMeshCategory, "no record for embedded resource %s",
                                  name.AsString());
        }
    }
    HandleObjectInfo* record = handle.GetHandleObjectInfo();
    // The file is its only source: the cache never unloads it while a mesh holds it.
    record->AddFlags(HandleObjectInfo::eFlag_Loaded);
    record->SetNonPurgable(true);
    record->ModifyLockCount(1);
    if (resources.Push(handle) == nullptr)
    {
        record->ModifyLockCount(-1);
        return eMetaOp_OutOfMemory;
    }
    return eMetaOp_Succeed;
}
} // namespace

D3DMesh::~D3DMesh()
{
    ReleaseData();
    mhMeshProperties.Clear();
}

void D3DMesh::ReleaseData()
{
    if (!mUnloadCallbacks.IsEmpty())
        mUnloadCallbacks.Call(this, MeshType());
    mMeshData.Clear();
    for (int32_t i = 0; i < mInternalResources.GetSize(); ++i)
    {
        HandleObjectInfo* record = mInternalResources[i].GetHandleObjectInfo();
        if (record == nullptr)
            continue;
        // The last mesh that holds the resource deletes it.
        if (record->ModifyLockCount(-1) <= 0)
        {
            MetaClassDescription* type = record->GetType();
            void* object = record->GetObject();
            record->SetObject(nullptr);
            record->SetNonPurgable(false);
            if (object != nullptr && type != nullptr)
                type->Delete(object);
        }
        mInternalResources[i].Clear();
    }
    mInternalResources.ClearElements();
    mUnloadCallbacks.Clear();
}

int32_t D3DMesh::Serialize(MetaStream& stream)
{
    const bool reading = stream.IsRead();
    if (!reading)
        mVersion = kWrittenVersion;
    int32_t result = MetaOperation_SerializeDefault(this, MeshType(), nullptr, &stream);
    if (result != eMetaOp_Succeed)
        return result;
    if (mVersion >= kInternalResourcesVersion)
    {
        result = SerializeInternalResources(stream);
        if (result != eMetaOp_Succeed)
            return result;
    }
    if (reading && mVersion < kOldestReadVersion)
        return RefuseDataWith(int32_t(eMetaOp_Fail), kD3DMeshCategory, "mesh \"%s\" of version %d is too old",
                              mName.c_str(), mVersion);
    uint32_t legacy = 0;
    stream.SerializeUInt32(&legacy);
    if (reading && legacy != 0)
    {
        stream.BeginBlock();
        stream.EndBlock();
    }
    stream.BeginBlock();
    result = mMeshData.Serialize(stream);
    stream.EndBlock();
    return result;
}

int32_t D3DMesh::SerializeInternalResources(MetaStream& stream)
{
    if (stream.IsRead())
    {
        int32_t count = 0;
        stream.SerializeInt32(&count);
        if (count < 0 || !stream.CountFits(count, kStoredResourceBytes))
            return RefuseDataWith(QXMeshData::kSerializeError, kD3DMeshCategory, "%d embedded resources do not fit",
                                  count);
        for (int32_t i = 0; i < count; ++i)
        {
            const int32_t result = ReadInternalResource(stream, mInternalResources);
            if (result != eMetaOp_Succeed)
                return result;
        }
        return eMetaOp_Succeed;
    }
    // Only resources whose object and type are there can be written.
    int32_t count = 0;
    for (int32_t i = 0; i < mInternalResources.GetSize(); ++i)
    {
        HandleObjectInfo* record = mInternalResources[i].GetHandleObjectInfo();
        if (record != nullptr && record->GetObject() != nullptr && record->GetType() != nullptr)
            ++count;
    }
    stream.SerializeInt32(&count);
    for (int32_t i = 0; i < mInternalResources.GetSize(); ++i)
    {
        HandleObjectInfo* record = mInternalResources[i].GetHandleObjectInfo();
        if (record == nullptr || record->GetObject() == nullptr || record->GetType() == nullptr)
            continue;
        Symbol name = record->GetName();
        uint64_t typeHash = record->GetType()->GetNameSymbol().GetCRC();
        stream.SerializeSymbol(&name);
        stream.SerializeUInt64(&typeHash);
        stream.BeginBlock();
        const int32_t result = PerformMetaOperation(record->GetObject(), record->GetType(), nullptr,
                                                    eMetaOpId_Serialize, &MetaOperation_SerializeDefault, &stream);
        stream.EndBlock();
        if (result != eMetaOp_Succeed)
            return result;
    }
    return eMetaOp_Succeed;
}

int32_t D3DMesh::SerializeComplete(MetaStream& stream)
{
    int32_t result = MetaOperation_SerializeCompleteDefault(this, MeshType(), nullptr, &stream);
    for (int32_t i = 0; i < mInternalResources.GetSize() && result == eMetaOp_Succeed; ++i)
    {
        HandleObjectInfo* record = mInternalResources[i].GetHandleObjectInfo();
        if (record != nullptr && record->GetObject() != nullptr && record->GetType() != nullptr)
            result = PerformMetaOperation(record->GetObject(), record->GetType(), nullptr, eMetaOpId_SerializeComplete,
                                          &MetaOperation_SerializeCompleteDefault, &stream);
    }
    if (result == eMetaOp_Succeed)
        result = mMeshData.SerializeComplete(stream);
    if (result == eMetaOp_Succeed && stream.IsRead())
    {
        CreateMeshProperties();
        LoadMaterialSets(*this, stream);
    }
    return result;
}

void D3DMesh::CreateMeshProperties()
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr)
        return;
    String name("\"");
    name += mName;
    name += "\" Mesh Properties";
    const ResourceAddress address(Symbol(name.c_str()), ResourceAddress::eScheme_VHCache);
    MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
    PropertySetMaker maker{&mMeshData};
    void* made = nullptr;
    // The lookup and the insertion are one step under the table's lock: a mesh of the same name
    // loading at the same time finds the set this one made, or this one finds its set.
    HandleBase found = cache->FindOrAddMade(address, type, &MakeMeshPropertySet, &maker, &made);
    HandleObjectInfo* record = found.IsInTable() ? found.GetHandleObjectInfo() : nullptr;
    if (made != nullptr && record == nullptr)
    {
        type->Delete(made);
        return;
    }
    if (record == nullptr)
        return;
    record->AddFlags(HandleObjectInfo::eFlag_Loaded);
    mhMeshProperties = Handle<PropertySet>(record);
}
