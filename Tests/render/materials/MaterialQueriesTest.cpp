// The small reads of a material set: the blend mode by type (any enumeration reads), the compiled
// data through parents and grand-parents, the requirement words each pass adds, and the names a
// material refers to.

#include <vector>

#include <gtest/gtest.h>

#include "address/ResourceAddress.h"
#include "properties/PropertySet.h"
#include "render/QXMeshData.h"
#include "render/QXTexture.h"
#include "render/materials/MaterialContainers.h"
#include "render/materials/MaterialKeys.h"
#include "render/materials/MaterialQueries.h"
#include "render/materials/QXMaterialData.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "support/MetaStreamTestSupport.h"

namespace
{

class MaterialQueriesTest : public ::testing::Test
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

    // A material set in the object cache under the name, holding a copy of the data when given.
    Handle<PropertySet> MakeMaterial(const char* name, const QXMaterialData* pData)
    {
        auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
        if (pData != nullptr)
            set->SetKeyValue(MaterialKeys::kMaterialData, *pData);
        HandleBase record =
            ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), set, GetMetaClassDescription<PropertySet>());
        mSets.push_back(record);
        return Handle<PropertySet>(record.GetHandleObjectInfo());
    }

    static void AddParent(const Handle<PropertySet>& hChild, const Handle<PropertySet>& hParent)
    {
        ASSERT_TRUE(hChild.GetObject()->AddParent(hParent, false, true, false, false));
    }

    static QXMaterialData* OwnData(const Handle<PropertySet>& hSet)
    {
        PropertySet::KeyInfo* info = hSet.GetObject()->FindLocalKeyInfo(MaterialKeys::kMaterialData);
        return info ? static_cast<QXMaterialData*>(info->mValue.GetValuePtr()) : nullptr;
    }

    std::vector<HandleBase> mSets;
};

EnumQXMaterialLightModelType EnumValue(int32_t value)
{
    EnumQXMaterialLightModelType e{};
    e.mVal = value;
    return e;
}

TEST_F(MaterialQueriesTest, BlendModeReadsAnyEnumerationAndNothingElse)
{
    Handle<PropertySet> material = MakeMaterial("blend.prop", nullptr);
    PropertySet* set = material.GetObject();
    EXPECT_EQ(GetMaterialBlendMode(set), 0); // absent
    EXPECT_EQ(GetMaterialBlendMode(nullptr), 0);
    EXPECT_EQ(GetMaterialHandleBlendMode(Handle<PropertySet>()), 0);

    // Stored as another enumeration type: still read as its 32-bit value.
    set->SetKeyValue(MaterialKeys::kBlendMode, EnumValue(3));
    EXPECT_EQ(GetMaterialBlendMode(set), 3);
    EXPECT_EQ(GetMaterialHandleBlendMode(material), 3);

    // A plain integer is no enumeration: not read.
    set->RemoveKey(MaterialKeys::kBlendMode);
    set->SetKeyValue(MaterialKeys::kBlendMode, int32_t{5});
    EXPECT_EQ(GetMaterialBlendMode(set), 0);

    // Through a parent.
    set->RemoveKey(MaterialKeys::kBlendMode);
    Handle<PropertySet> parent = MakeMaterial("blend_parent.prop", nullptr);
    parent.GetObject()->SetKeyValue(MaterialKeys::kBlendMode, EnumValue(1));
    AddParent(material, parent);
    EXPECT_EQ(GetMaterialHandleBlendMode(material), 1);
}

TEST_F(MaterialQueriesTest, TypedValueReadsOnlyItsTypeOrAnEnumerationForAnEnumeration)
{
    Handle<PropertySet> material = MakeMaterial("typed.prop", nullptr);
    PropertySet* set = material.GetObject();
    set->SetKeyValue(MaterialKeys::kGlossExponent, 2.5f);
    set->SetKeyValue(MaterialKeys::kLightModel, EnumValue(4));

    const void* gloss = FindMaterialValue(set, MaterialKeys::kGlossExponent, GetMetaClassDescription<float>());
    ASSERT_NE(gloss, nullptr);
    EXPECT_EQ(*static_cast<const float*>(gloss), 2.5f);
    EXPECT_EQ(FindMaterialValue(set, MaterialKeys::kGlossExponent, GetMetaClassDescription<int32_t>()), nullptr);
    // A float is no enumeration.
    EXPECT_EQ(FindMaterialValue(set, MaterialKeys::kGlossExponent, nullptr), nullptr);
    // The light model under its own type, and under an enumeration nothing describes.
    EXPECT_NE(
        FindMaterialValue(set, MaterialKeys::kLightModel, GetMetaClassDescription<EnumQXMaterialLightModelType>()),
        nullptr);
    EXPECT_NE(FindMaterialValue(set, MaterialKeys::kLightModel, nullptr), nullptr);
    EXPECT_EQ(FindMaterialValue(set, MaterialKeys::kLightModel, GetMetaClassDescription<float>()), nullptr);
    EXPECT_EQ(FindMaterialValue(set, Symbol("missing"), GetMetaClassDescription<float>()), nullptr);
}

TEST_F(MaterialQueriesTest, CompiledDataIsFoundOnAGrandParent)
{
    QXMaterialData data;
    data.mMaterialName = Symbol("granite");
    Handle<PropertySet> grand = MakeMaterial("grand.prop", &data);
    Handle<PropertySet> parent = MakeMaterial("parent.prop", nullptr);
    Handle<PropertySet> child = MakeMaterial("child.prop", nullptr);
    AddParent(parent, grand);
    AddParent(child, parent);
    QXMaterialData* held = OwnData(grand);
    ASSERT_NE(held, nullptr);

    EXPECT_EQ(GetMaterialCompiledData(child), held);
    EXPECT_EQ(GetMaterialCompiledData(child.GetObject()), held);
    EXPECT_EQ(FindMaterialCompiledData(child.GetObject()), held);
    EXPECT_EQ(FindMaterialCompiledData(grand.GetObject()), held);

    // A set of its own wins over its parents.
    QXMaterialData own;
    parent.GetObject()->SetKeyValue(MaterialKeys::kMaterialData, own);
    EXPECT_EQ(FindMaterialCompiledData(child.GetObject()), OwnData(parent));
    EXPECT_EQ(GetMaterialCompiledData(child), OwnData(parent));

    // None anywhere, or a value of another type under the key.
    Handle<PropertySet> lone = MakeMaterial("lone.prop", nullptr);
    EXPECT_EQ(FindMaterialCompiledData(lone.GetObject()), nullptr);
    EXPECT_EQ(GetMaterialCompiledData(lone), nullptr);
    lone.GetObject()->SetKeyValue(MaterialKeys::kMaterialData, 1.0f);
    EXPECT_EQ(FindMaterialCompiledData(lone.GetObject()), nullptr);
    EXPECT_EQ(FindMaterialCompiledData(nullptr), nullptr);
}

TEST_F(MaterialQueriesTest, PassMaskPicksWhichPassRecordsAddTheirRequirementWords)
{
    QXMaterialData data;
    // Each pass record sets distinct bits in each of its five words.
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        QXMaterialCompiledData& compiled = data.mCompiled[pass];
        compiled.mMaterialPasses.Set(1 + pass);
        compiled.mMaterialChannels.Set(3 + pass);
        compiled.mMaterialChannels.Set(40 + pass);
        compiled.mShaderInputs.Set(5 + pass);
        compiled.mShaderInputs.Set(50 + pass);
    }
    Handle<PropertySet> material = MakeMaterial("passes.prop", &data);

    struct Case
    {
        uint32_t mask;
        bool pass0;
        bool pass1;
    };
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {4, false, false}};
    for (const Case& c : cases)
    {
        QXMaterialRequirements words;
        words.mInputs.Set(63); // kept: the words are ORed into
        AccumulateMaterialPassRequirements(words, material, c.mask);
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            const bool expected = pass == 0 ? c.pass0 : c.pass1;
            EXPECT_EQ(words.mPasses.Test(1 + pass), expected) << c.mask << " pass " << pass;
            EXPECT_EQ(words.mChannels.Test(3 + pass), expected) << c.mask;
            EXPECT_EQ(words.mChannels.Test(40 + pass), expected) << c.mask;
            EXPECT_EQ(words.mInputs.Test(5 + pass), expected) << c.mask;
            EXPECT_EQ(words.mInputs.Test(50 + pass), expected) << c.mask;
        }
        EXPECT_TRUE(words.mInputs.Test(63)) << c.mask;
    }

    // Without compiled data, or without a material, nothing is added.
    QXMaterialRequirements words;
    AccumulateMaterialPassRequirements(words, MakeMaterial("plain.prop", nullptr), 3);
    AccumulateMaterialPassRequirements(words, Handle<PropertySet>(), 3);
    AccumulateMaterialPassRequirements(words, static_cast<PropertySet*>(nullptr), 3);
    EXPECT_EQ(words.mPasses.mWords[0] | words.mChannels.mWords[0] | words.mChannels.mWords[1] |
                  words.mInputs.mWords[0] | words.mInputs.mWords[1],
              0u);

    // The mesh's materials add theirs through the same words.
    QXMeshData mesh;
    QXMeshMaterial entry;
    entry.mhMaterial = material;
    mesh.mMaterials.Push(entry);
    QXMaterialRequirements meshWords;
    mesh.AccumulateMaterialRequirements(meshWords, 2);
    EXPECT_FALSE(meshWords.mPasses.Test(1));
    EXPECT_TRUE(meshWords.mPasses.Test(2));
    EXPECT_TRUE(meshWords.mInputs.Test(51));
}

TEST_F(MaterialQueriesTest, ReferencesFollowTheFlagsOverTheSetAndItsParents)
{
    QXMaterialData data;
    for (int32_t pass = 0; pass < 2; ++pass)
    {
        QXMaterialParameter parameter;
        parameter.mName = Symbol(pass == 0 ? "Diffuse" : "Diffuse High");
        data.mCompiled[pass].mParameters.Push(parameter);
    }
    QXMaterialTexture texture;
    texture.mName = Symbol("Diffuse Texture");
    texture.mTextureName = Symbol("default_wall.d3dtx");
    texture.mTextureIndex = 0;
    data.mCompiled[0].mTextures.Push(texture);
    QXMaterialTexture unslotted;
    unslotted.mName = Symbol("Detail Texture");
    unslotted.mTextureName = Symbol("unslotted.d3dtx");
    data.mCompiled[1].mTextures.Push(unslotted);
    Handle<PropertySet> material = MakeMaterial("refs.prop", &data);
    material.GetObject()->SetKeyValue(Symbol("Diffuse Texture"),
                                      Handle<QXTexture>(ResourceAddress(Symbol("brick.d3dtx"))));
    material.GetObject()->SetKeyValue(Symbol("Diffuse"), 1.0f); // not a texture: no name

    QXMaterialData parentData;
    QXMaterialParameter gloss;
    gloss.mName = Symbol("Gloss");
    parentData.mCompiled[0].mParameters.Push(gloss);
    QXMaterialTexture parentTexture;
    parentTexture.mName = Symbol("Gloss Texture");
    parentData.mCompiled[0].mTextures.Push(parentTexture);
    Handle<PropertySet> parent = MakeMaterial("refs_parent.prop", &parentData);
    parent.GetObject()->SetKeyValue(Symbol("Gloss Texture"), Handle<QXTexture>(ResourceAddress(Symbol("gloss.d3dtx"))));
    AddParent(material, parent);

    struct Case
    {
        uint32_t flags;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {0, {}},
        {eMaterialReference_ParameterKeys,
         {"Diffuse", "Diffuse High", "Diffuse Texture", "Detail Texture", "Gloss", "Gloss Texture"}},
        {eMaterialReference_TextureNames, {"brick.d3dtx", "gloss.d3dtx"}},
        {eMaterialReference_Inputs, {"default_wall.d3dtx"}},
        {eMaterialReference_ThirdList, {}},
        {eMaterialReference_TextureNames | eMaterialReference_Inputs,
         {"brick.d3dtx", "gloss.d3dtx", "default_wall.d3dtx"}},
    };
    for (const Case& c : cases)
    {
        Set<Symbol> names;
        CollectMaterialReferences(names, material.GetObject(), c.flags);
        EXPECT_EQ(names.size(), c.names.size()) << c.flags;
        for (const char* name : c.names)
            EXPECT_EQ(names.count(Symbol(name)), 1u) << c.flags << " " << name;
    }

    // The parent alone gives only its own.
    Set<Symbol> parentNames;
    CollectMaterialReferences(parentNames, parent.GetObject(), eMaterialReference_ParameterKeys);
    EXPECT_EQ(parentNames.size(), 2u);
    Set<Symbol> none;
    CollectMaterialReferences(none, nullptr, 0xF);
    EXPECT_TRUE(none.empty());
}

} // namespace
