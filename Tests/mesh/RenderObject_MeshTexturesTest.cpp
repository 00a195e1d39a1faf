// Scene lightmaps of the mesh render object (ignored until it is prepared, matched by mesh name
// and quality class) and the texture-instance records that cache a texture while it lives.

#include "MeshObjectFixture.h"
#include "render/QXTexture.h"

namespace
{
using meshtest::MeshObjectTest;

MeshSceneLightmapData::Entry LightmapEntry(const char* mesh, int32_t quality, const char* texture)
{
    MeshSceneLightmapData::Entry entry;
    entry.mMeshName = Symbol(mesh);
    entry.mLightQuality = quality;
    entry.mhTexture[0] = Handle<QXTexture>::HandleFromName(Symbol(texture));
    entry.mhTexture[1] = Handle<QXTexture>::HandleFromName(Symbol((std::string(texture) + "_1").c_str()));
    return entry;
}

class MeshLightmapTest : public MeshObjectTest
{
protected:
    // An object whose mesh instances are those the mesh update would make for the meshes.
    RenderObject_Mesh* MeshWithInstances(const char* name, std::initializer_list<const char*> meshes)
    {
        RenderObject_Mesh* mesh = AddMeshAgent(name);
        if (mesh == nullptr)
            return nullptr;
        for (const char* m : meshes)
            mesh->mMeshInstanceList.AddDefault()->mhD3DMesh = meshtest::MeshNamed(m);
        return mesh;
    }
};

TEST_F(MeshLightmapTest, LightmapsWaitUntilTheObjectIsPrepared)
{
    RenderObject_Mesh* mesh = MeshWithInstances("Waiting", {"wall.d3dmesh"});
    ASSERT_NE(mesh, nullptr);
    MeshSceneLightmapData data;
    *data.mEntries.AddDefault() = LightmapEntry("wall.d3dmesh", 2, "wall_lm.d3dtx");
    mesh->mQualityLevel = 4;
    Clean(mesh);
    SetKey(mesh, "Render Scene Lightmap Data", data);
    EXPECT_FALSE(mesh->mMeshInstanceList[0].mbHasLightmap);
    EXPECT_EQ(mesh->mRenderDirty, 0u);

    // Announced again once prepared, the same data applies.
    mesh->mbPreparedToDraw = true;
    mesh->mpAgent->GetAgentProps()->MarkKeyModified(Symbol("Render Scene Lightmap Data"));
    mesh->mpAgent->GetAgentProps()->CallPendingKeyCallbacks(true);
    EXPECT_TRUE(mesh->mMeshInstanceList[0].mbHasLightmap);
    EXPECT_EQ(mesh->mMeshInstanceList[0].mhLightmapTextures[0].GetObjectName(), Symbol("wall_lm.d3dtx"));
    EXPECT_EQ(mesh->mRenderDirty, 0x22u);
}

TEST_F(MeshLightmapTest, EntriesMatchByMeshNameAndQualityClass)
{
    RenderObject_Mesh* mesh = MeshWithInstances("Matching", {"wall.d3dmesh", "floor.d3dmesh", "wall.d3dmesh"});
    ASSERT_NE(mesh, nullptr);
    mesh->mbPreparedToDraw = true;
    MeshSceneLightmapData data;
    *data.mEntries.AddDefault() = LightmapEntry("floor.d3dmesh", 0, "floor_low.d3dtx");
    *data.mEntries.AddDefault() = LightmapEntry("floor.d3dmesh", 2, "floor_high.d3dtx");
    *data.mEntries.AddDefault() = LightmapEntry("wall.d3dmesh", 1, "wall_mid.d3dtx");
    *data.mEntries.AddDefault() = LightmapEntry("door.d3dmesh", 2, "door.d3dtx");
    struct QualityCase
    {
        int32_t mQuality;
        bool mWall;
        bool mFloor;
        const char* mpFloorTexture;
    };
    for (const QualityCase& c :
         {QualityCase{0, false, true, "floor_low.d3dtx"}, QualityCase{1, true, false, nullptr},
          QualityCase{2, false, true, "floor_high.d3dtx"}, QualityCase{4, false, true, "floor_high.d3dtx"}})
    {
        SCOPED_TRACE(c.mQuality);
        mesh->mQualityLevel = c.mQuality;
        mesh->SetSceneLightmapData(data);
        EXPECT_EQ(mesh->mMeshInstanceList[0].mbHasLightmap, c.mWall);
        EXPECT_EQ(mesh->mMeshInstanceList[1].mbHasLightmap, c.mFloor);
        EXPECT_FALSE(mesh->mMeshInstanceList[2].mbHasLightmap) << "only the first instance of a name";
        if (c.mpFloorTexture != nullptr)
            EXPECT_EQ(mesh->mMeshInstanceList[1].mhLightmapTextures[0].GetObjectName(), Symbol(c.mpFloorTexture));
        else
            EXPECT_TRUE(mesh->mMeshInstanceList[1].mhLightmapTextures[0].IsEmpty());
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(mesh->mMeshInstanceList[i].mLightmapScale, RenderObject_Mesh::kDefaultLightmapScale)
                << "textures that are not loaded keep the default scale";
    }
}

TEST_F(MeshObjectTest, TextureInstanceCachesItsTextureUntilTheTextureGoes)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Textured");
    ASSERT_NE(mesh, nullptr);
    MeshTextureInstance& instance = *mesh->mTextureInstances.AddDefault();
    EXPECT_EQ(instance.mTextureType, -1);
    EXPECT_EQ(GetTextureInstanceTexture(instance), nullptr) << "an empty handle has no texture";

    // A texture held by its record as a loaded object.
    auto* texture = new QXTexture();
    Handle<QXTexture> handle = Handle<QXTexture>::HandleFromName(Symbol("cached.d3dtx"));
    ASSERT_NE(handle.GetHandleObjectInfo(), nullptr);
    handle.GetHandleObjectInfo()->SetObject(texture);
    instance.mpOwner = mesh;
    instance.mhTexture = handle;
    EXPECT_EQ(GetTextureInstanceTexture(instance), texture);
    EXPECT_EQ(instance.mpTexture, texture);
    EXPECT_EQ(GetTextureInstanceTexture(instance), texture);

    Clean(mesh);
    texture->OnReleaseDeviceObjects();
    EXPECT_EQ(instance.mpTexture, nullptr);
    EXPECT_EQ(mesh->mRenderDirty, 0x04u);

    // Cached again, then released: the texture no longer names the instance.
    EXPECT_EQ(GetTextureInstanceTexture(instance), texture);
    ReleaseTextureInstance(instance);
    EXPECT_EQ(instance.mpTexture, nullptr);
    EXPECT_EQ(instance.mpOwner, nullptr);
    EXPECT_TRUE(instance.mhTexture.IsNull());
    Clean(mesh);
    texture->OnReleaseDeviceObjects();
    EXPECT_EQ(mesh->mRenderDirty, 0u);
    handle.GetHandleObjectInfo()->SetObject(nullptr);
    delete texture;
}
} // namespace
