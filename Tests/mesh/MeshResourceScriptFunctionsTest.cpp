// The meshes category from scripts: a mesh's vertex count and its materials' blend modes by 0-based
// index (nil outside them or without the mesh), the global LOD scale held to 0..1000 and announced,
// and the setters kept from other platforms that change nothing.

#include <string>

#include "MeshScriptTestSupport.h"
#include "meta/EnumWrapperTables.h"
#include "scene/RuntimePropertySets.h"

namespace
{
class MeshResourceScriptFunctionsTest : public meshtest::MeshScriptTest
{
protected:
    void TearDown() override
    {
        SetGlobalLODScale(1.0f);
        for (Handle<PropertySet>& material : mMaterials)
            material.GetObject()->ClearKeys(true);
        mMaterials.clear();
        meshtest::MeshScriptTest::TearDown();
    }

    // A mesh in the object cache under the resource name, with the vertex count and one material per
    // blend mode (a mode below 0: a material without the key).
    D3DMesh* CacheMesh(const char* resourceName, uint32_t vertexCount, const std::vector<int32_t>& blendModes)
    {
        auto* mesh = static_cast<D3DMesh*>(GetMetaClassDescription<D3DMesh>()->New());
        mesh->mMeshData.mVertexCount = vertexCount;
        for (size_t i = 0; i < blendModes.size(); ++i)
        {
            const std::string name = std::string(resourceName) + "_material" + std::to_string(i) + ".prop";
            Handle<PropertySet> material = GetOrCreateCachePropertySet(Symbol(name.c_str()));
            // Materials store the blend mode as an enumeration; its 32-bit value is what is read.
            EnumQXMaterialLightModelType mode{};
            mode.mVal = blendModes[i];
            if (blendModes[i] >= 0)
                material.GetObject()->SetKeyValue(Symbol("Material - Blend Mode"), mode);
            mMaterials.push_back(material);
            QXMeshMaterial entry;
            entry.mhMaterial = material;
            mesh->mMeshData.mMaterials.Push(entry);
        }
        HandleBase record = ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(resourceName)), mesh,
                                                          GetMetaClassDescription<D3DMesh>());
        mCached.push_back(record);
        return mesh;
    }

    std::vector<Handle<PropertySet>> mMaterials;
};

TEST_F(MeshResourceScriptFunctionsTest, VertexCountAndBlendModesOfANamedMesh)
{
    CacheMesh("crate.d3dmesh", 24, {3, -1, 7});
    struct Case
    {
        const char* chunk;
        const char* result;
    };
    const Case cases[] = {
        {"return MeshGetVertCount('crate')", "24"},
        {"return MeshGetVertCount('crate.d3dmesh')", "24"},
        {"return MeshGetVertCount(StringToSymbol('crate.d3dmesh'))", "24"},
        {"return MeshGetVertCount('missing')", "0"},
        {"return MeshGetVertCount(nil)", "0"},
        {"return MeshGetAlphaMode('crate', 0)", "3"},
        {"return MeshGetAlphaMode('crate', 1)", "0"}, // no key: 0
        {"return MeshGetAlphaMode('crate', 2)", "7"},
        {"return MeshGetAlphaMode('crate', 2.9)", "7"},
        {"return tostring(MeshGetAlphaMode('crate', -1))", "nil"},
        {"return tostring(MeshGetAlphaMode('crate', 3))", "nil"}, // the material count
        {"return tostring(MeshGetAlphaMode('crate', 1e9))", "nil"},
        {"return tostring(MeshGetAlphaMode('crate', 0/0))", "3"}, // NaN reads as 0
        {"return tostring(MeshGetAlphaMode('missing', 0))", "nil"},
        {"return tostring(MeshGetDiffuseTexture('crate'))", "nil"},
        {"return select('#', MeshSetDiffuseTexture('crate', 'wall'))", "0"},
        {"return select('#', MeshSetAlphaMode('crate', 0, 2))", "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.chunk), c.result) << c.chunk;
    EXPECT_EQ(mScriptErrors, 0);
    // The setters kept from other platforms changed nothing.
    EXPECT_EQ(Run("return MeshGetAlphaMode('crate', 0)"), "3");
}

TEST_F(MeshResourceScriptFunctionsTest, ArgumentsOfTheWrongKindAreRefusedWithAScriptError)
{
    CacheMesh("crate.d3dmesh", 24, {3});
    EXPECT_EQ(Run("return MeshGetVertCount({})"), "0");
    EXPECT_EQ(Run("return tostring(MeshGetAlphaMode(true, 0))"), "nil");
    EXPECT_EQ(mScriptErrors, 2);
    // A wrong index kind reads as 0.
    EXPECT_EQ(Run("return MeshGetAlphaMode('crate', 'x')"), "3");
}

TEST_F(MeshResourceScriptFunctionsTest, TheGlobalLODScaleIsHeldTo0Through1000AndAnnounced)
{
    struct Case
    {
        const char* argument;
        float scale;
        const char* line; // the console keeps the line without its newline
    };
    const Case cases[] = {
        {"5000", 1000.0f, "Global LOD Scale is now 1000"}, {"-2", 0.0f, "Global LOD Scale is now 0"},
        {"0.5", 0.5f, "Global LOD Scale is now 0.5"},      {"1000", 1000.0f, "Global LOD Scale is now 1000"},
        {"0/0", 0.0f, "Global LOD Scale is now 0"},        {"'x'", 0.0f, "Global LOD Scale is now 0"},
        {"1e9", 1000.0f, "Global LOD Scale is now 1000"},  {"2", 2.0f, "Global LOD Scale is now 2"},
    };
    for (const Case& c : cases)
    {
        ConsoleCapture capture;
        scenetest::FirstScriptResult((std::string("MeshSetGlobalLODScale(") + c.argument + ")").c_str());
        EXPECT_EQ(GetGlobalLODScale(), c.scale) << c.argument;
        ASSERT_EQ(capture.TextsOf("").size(), 1u) << c.argument;
        EXPECT_EQ(capture.TextsOf("")[0], c.line) << c.argument;
    }
}

} // namespace
