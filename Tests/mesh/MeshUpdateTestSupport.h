#pragma once

// Shared by the mesh update and upkeep tests: meshes made in memory and put in the object cache
// (levels of batches, textures, materials, flags), material property sets, and a frame update
// list on a heap of its own whose recorded buffer writes a test can read back.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MeshObjectFixture.h"
#include "core/memory/LinearHeap.h"
#include "properties/PropertySet.h"
#include "render/D3DMesh.h"
#include "render/QXTexture.h"
#include "render/RenderFrameUpdateList.h"
#include "resources/ObjCacheMgr.h"

namespace meshtest
{
struct BatchShape
{
    uint32_t mStart = 0;
    uint32_t mPrimitives = 1;
    uint32_t mAdjacency = 0;
    int32_t mMaterial = 0;
    int32_t mTexture0 = -1;
    int32_t mTexture1 = -1;
};

struct LODShape
{
    std::vector<BatchShape> mSets[2];
    Sphere mSphere;
};

// One level with one batch of material 0.
inline LODShape OneBatchLOD()
{
    LODShape lod;
    lod.mSets[0].push_back(BatchShape{});
    return lod;
}

class MeshUpdateTest : public MeshObjectTest
{
protected:
    void SetUp() override
    {
        MeshObjectTest::SetUp();
        mHeap = std::make_unique<LinearHeap>(0x40000, -1, eMiscAlloc);
        mUpdates = std::make_unique<RenderFrameUpdateList>(mHeap.get(), nullptr, 2, 0);
    }
    void TearDown() override
    {
        // The objects go before the meshes they listen to.
        mScenes = scenetest::SceneHolder();
        mUpdates.reset();
        mHandles.clear();
        for (HandleBase& handle : mCached)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mCached.clear();
        MeshObjectTest::TearDown();
    }

    // A mesh in the object cache under "<name>.<test>.d3dmesh", with its mesh property set.
    D3DMesh* MakeMesh(const char* name, const std::vector<LODShape>& lods, int32_t materialCount = 1)
    {
        const std::string full =
            std::string(name) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".d3dmesh";
        auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
        mesh->mName = String(full.c_str());
        QXMeshData& data = mesh->mMeshData;
        data.mPropertyKeyBase = Symbol(name);
        for (const LODShape& shape : lods)
        {
            QXMeshLOD* lod = data.mLODs.AddDefault();
            lod->mBoundingSphere = shape.mSphere;
            for (int32_t s = 0; s < 2; ++s)
                for (const BatchShape& b : shape.mSets[s])
                {
                    QXMeshBatch* batch = lod->mBatches[s].AddDefault();
                    batch->mStartIndex = b.mStart;
                    batch->mNumPrimitives = b.mPrimitives;
                    batch->mAdjacencyStartIndex = b.mAdjacency;
                    batch->mMaterialIndex = b.mMaterial;
                    batch->mTextureIndices.mIndex[0] = b.mTexture0;
                    batch->mTextureIndices.mIndex[1] = b.mTexture1;
                }
        }
        for (int32_t m = 0; m < materialCount; ++m)
        {
            QXMeshMaterial* material = data.mMaterials.AddDefault();
            material->mhMaterial = MakeMaterial((std::string(name) + "_m" + std::to_string(m)).c_str());
        }
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(full.c_str())), mesh,
                                                          GetMetaClassDescription<D3DMesh>());
        mCached.push_back(record);
        mesh->CreateMeshProperties();
        mHandles[mesh] = Handle<D3DMesh>(record.GetHandleObjectInfo());
        return mesh;
    }
    Handle<D3DMesh> HandleOf(D3DMesh* mesh) { return mHandles[mesh]; }

    Handle<PropertySet> MakeMaterial(const char* name)
    {
        const std::string full =
            std::string(name) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prop";
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(full.c_str())), set,
                                                          GetMetaClassDescription<PropertySet>());
        mCached.push_back(record);
        return Handle<PropertySet>(record.GetHandleObjectInfo());
    }

    Handle<QXTexture> MakeTexture(const char* name)
    {
        const std::string full =
            std::string(name) + "." + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".d3dtx";
        auto* texture = static_cast<QXTexture*>(GetMetaClassDescription<QXTexture>()->New());
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(full.c_str())), texture,
                                                          GetMetaClassDescription<QXTexture>());
        mCached.push_back(record);
        return Handle<QXTexture>(record.GetHandleObjectInfo());
    }

    // The words the update list was asked to write into the buffer, or null.
    const uint32_t* RecordedWords(const QXEffectParameterBuffer* buffer, uint32_t* pSize = nullptr) const
    {
        for (const auto* update = mUpdates->GetBufferUpdates().GetHead(); update != nullptr;
             update = update->ListNode<RenderFrameUpdateList::BufferUpdate, 0>::mpNext)
            if (update->mpBuffer == buffer)
            {
                if (pSize != nullptr)
                    *pSize = update->mSize;
                return static_cast<const uint32_t*>(update->mpData);
            }
        return nullptr;
    }

    std::unique_ptr<LinearHeap> mHeap;
    std::unique_ptr<RenderFrameUpdateList> mUpdates;
    std::vector<HandleBase> mCached;
    std::map<D3DMesh*, Handle<D3DMesh>> mHandles;
};
} // namespace meshtest
