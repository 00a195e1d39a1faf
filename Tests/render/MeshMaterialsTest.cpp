// What a mesh asks of its materials: the union of the requirements of the compiled variants it
// selects (materials and overrides alike), and the resource names it needs, among them the textures
// its materials keep under the keys of their compiled textures.

#include <gtest/gtest.h>

#include <vector>

#include "address/ResourceAddress.h"
#include "properties/PropertySet.h"
#include "render/QXMeshData.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialContainers.h"
#include "render/materials/QXMaterialData.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "support/MetaStreamTestSupport.h"

namespace
{

class MeshMaterialsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        RegisterMaterialContainers();
    }

    void TearDown() override
    {
        for (HandleBase& handle : mSets)
            ObjCacheMgr::Get()->ReleaseHandleObject(handle);
        mSets.clear();
    }

    // A material set listed in the object cache, holding a copy of the data (when given) and
    // optionally a parent.
    Handle<PropertySet> MakeMaterial(const char* name, const QXMaterialData* pData,
                                     const Handle<PropertySet>* pParent = nullptr)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        if (pData != nullptr)
            set->SetKeyValue(Symbol(kMaterialDataKeyName), *pData);
        if (pParent != nullptr)
            set->AddParent(*pParent, false, false, false, false);
        HandleBase record =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), set, GetMetaClassDescription<PropertySet>());
        mSets.push_back(record);
        return Handle<PropertySet>(record.GetHandleObjectInfo());
    }

    std::vector<HandleBase> mSets;
};

// Compiled data whose variant 0 and 1 need distinct passes, channels and inputs.
QXMaterialData MakeRequirements(uint32_t passBase, uint32_t channelBase, uint32_t inputBase)
{
    QXMaterialData data;
    for (uint32_t variant = 0; variant < 2; ++variant)
    {
        QXMaterialCompiledData& compiled = data.mCompiled[variant];
        compiled.mMaterialPasses.Set(passBase + variant);
        compiled.mMaterialChannels.Set(channelBase + variant);
        compiled.mShaderInputs.Set(inputBase + variant);
    }
    return data;
}

TEST_F(MeshMaterialsTest, RequirementsAreTheUnionOfTheSelectedVariantsOfMaterialsAndOverrides)
{
    const QXMaterialData stone = MakeRequirements(1, 3, 40);
    const QXMaterialData glass = MakeRequirements(10, 50, 60);
    QXMeshData mesh;
    mesh.mMaterials.AddDefault()->mhMaterial = MakeMaterial("stone.prop", &stone);
    mesh.mMaterials.AddDefault()->mhMaterial = MakeMaterial("bare.prop", nullptr);
    mesh.mMaterials.AddDefault(); // no material at all
    QXMeshMaterialOverride* override = mesh.mMaterialOverrides.AddDefault();
    override->mhOverrideMaterial = MakeMaterial("glass.prop", &glass);

    struct Case
    {
        uint32_t mMask;
        std::vector<uint32_t> mPasses, mChannels, mInputs;
    };
    const Case cases[] = {
        {0, {}, {}, {}},
        {1, {1, 10}, {3, 50}, {40, 60}},
        {2, {2, 11}, {4, 51}, {41, 61}},
        {3, {1, 2, 10, 11}, {3, 4, 50, 51}, {40, 41, 60, 61}},
    };
    for (const Case& c : cases)
    {
        QXMaterialRequirements requirements;
        requirements.mChannels.Set(63); // what the caller had stays
        mesh.AccumulateMaterialRequirements(requirements, c.mMask);
        QXMaterialRequirements expected;
        expected.mChannels.Set(63);
        for (uint32_t bit : c.mPasses)
            expected.mPasses.Set(bit);
        for (uint32_t bit : c.mChannels)
            expected.mChannels.Set(bit);
        for (uint32_t bit : c.mInputs)
            expected.mInputs.Set(bit);
        EXPECT_EQ(requirements.mPasses.mWords[0], expected.mPasses.mWords[0]) << "mask " << c.mMask;
        for (int w = 0; w < 2; ++w)
        {
            EXPECT_EQ(requirements.mChannels.mWords[w], expected.mChannels.mWords[w]) << "mask " << c.mMask;
            EXPECT_EQ(requirements.mInputs.mWords[w], expected.mInputs.mWords[w]) << "mask " << c.mMask;
        }
    }
}

TEST_F(MeshMaterialsTest, ResourceNamesTakeTheTexturesMaterialsHoldUnderTheirCompiledTextureKeys)
{
    // The parent material holds the detail texture; the child its diffuse texture and a key that no
    // compiled texture names.
    Handle<PropertySet> parent = MakeMaterial("base.prop", nullptr);
    parent->SetKeyValue(Symbol("Detail Map"), Handle<QXTexture>::HandleFromName(Symbol("detail.d3dtx")));
    QXMaterialData data;
    QXMaterialTexture diffuse;
    diffuse.mName = Symbol("Diffuse Map");
    data.mCompiled[0].mTextures.Push(diffuse);
    QXMaterialTexture detail;
    detail.mName = Symbol("Detail Map");
    data.mCompiled[1].mTextures.Push(detail);
    QXMaterialTexture missing;
    missing.mName = Symbol("Missing Map");
    data.mCompiled[1].mTextures.Push(missing);
    QXMaterialTexture notAHandle;
    notAHandle.mName = Symbol("Gloss");
    data.mCompiled[1].mTextures.Push(notAHandle);
    Handle<PropertySet> material = MakeMaterial("stone.prop", &data, &parent);
    material->SetKeyValue(Symbol("Diffuse Map"), Handle<QXTexture>::HandleFromName(Symbol("stone.d3dtx")));
    material->SetKeyValue(Symbol("Unused Map"), Handle<QXTexture>::HandleFromName(Symbol("unused.d3dtx")));
    material->SetKeyValue(Symbol("Gloss"), 0.5f);

    QXMeshData mesh;
    mesh.mTextures.AddDefault()->mhTexture = Handle<QXTexture>::HandleFromName(Symbol("lightmap.d3dtx"));
    mesh.mTextures.AddDefault(); // an empty texture slot adds nothing
    mesh.mMaterials.AddDefault()->mhMaterial = material;
    mesh.mMaterials.AddDefault()->mhMaterial = MakeMaterial("plain.prop", nullptr);

    Set<Symbol> names;
    mesh.CollectResourceNames(names);
    const Set<Symbol> expected = {Symbol("lightmap.d3dtx"), Symbol("stone.prop"), Symbol("stone.d3dtx"),
                                  Symbol("detail.d3dtx"), Symbol("plain.prop")};
    EXPECT_EQ(names.size(), expected.size());
    for (const Symbol& name : expected)
        EXPECT_EQ(names.count(name), 1u) << name.GetCRC();
}

} // namespace
