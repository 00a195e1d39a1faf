// Material instance set-up and teardown: what a set-up takes from the compiled variant, when it
// runs in full, what it refuses, and that a teardown lets go of every binding.

#include "QXMaterialInstanceFixture.h"
#include "core/memory/MainHeap.h"
#include "scene/render/RenderTexture.h"

namespace
{
using matinsttest::MaterialInstanceTest;
using matinsttest::StandardMaterialData;

int32_t CallbackRecords(const Handle<PropertySet>& hSet)
{
    return hSet.GetObject()->GetKeyCallbackRecordCount();
}

TEST(QXMaterialInstanceNew, StartsEmptyWithVariantTwo)
{
    QXMaterialInstance instance;
    EXPECT_EQ(instance.mVariant, 2);
    EXPECT_EQ(instance.mTechnique, -1);
    EXPECT_EQ(instance.mLightEnvGroup, -1);
    EXPECT_EQ(instance.mLightGroupIndex, -1);
    EXPECT_EQ(instance.mFirstFlaggedTexture, -1);
    EXPECT_EQ(instance.mBlendMode, -1);
    EXPECT_EQ(instance.mAppliedBlendMode, -1);
    EXPECT_EQ(instance.mFeatureMask, 0xFFFFFFFFu);
    EXPECT_EQ(instance.mFlags, 0u);
    EXPECT_EQ(instance.mBoundingBox.mMin.x, 0.0f);
    EXPECT_EQ(instance.mBoundingBox.mMax.z, 0.0f);
    EXPECT_EQ(instance.mOutlineColor.a, 1.0f);
    EXPECT_EQ(instance.mpRenderTexture, nullptr);
}

TEST_F(MaterialInstanceTest, SetupTakesTheVariantAndJoinsTheMaterialsList)
{
    QXMaterialData data = StandardMaterialData();
    data.mCompiled[1].mMaterialPasses.mWords[0] = 0x4;
    mMaterial = MakeMaterial("standard.prop", data);
    mMaterial.GetObject()->SetKeyValue(Symbol("Diffuse Map"), Handle<QXTexture>::HandleFromName(Symbol("wood")));
    mInstance.mhDefaultMaterial = mMaterial;
    mInstance.mhMaterial = mMaterial;
    QXMaterialSetupRequest request;
    request.mVariant = 1;
    request.mbSeeThrough = true;
    ASSERT_TRUE(mInstance.Setup(request, {}));

    QXMaterialData* compiled = GetMaterialCompiledData(mMaterial);
    ASSERT_NE(compiled, nullptr);
    EXPECT_EQ(compiled->mInstanceCount, 1);
    EXPECT_EQ(compiled->mpFirstInstance, &mInstance);
    EXPECT_EQ(mInstance.mpMaterialData, compiled);
    EXPECT_EQ(mInstance.mVariant, 1);
    EXPECT_EQ(mInstance.mMaterialPasses, 0x4u);
    EXPECT_TRUE(mInstance.mMaterialChannels.Test(9));
    EXPECT_EQ(mInstance.mTechnique, matinsttest::kLightModel);
    // No "Material - Blend Mode" in the material: its default.
    EXPECT_EQ(mInstance.mBlendMode, -1);
    EXPECT_EQ(mInstance.mAppliedBlendMode, -1);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagSetUp, 0u);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagSeeThrough, 0u);
    EXPECT_EQ(mInstance.mStageData[0].mSize, matinsttest::kVertexFloats);
    EXPECT_EQ(mInstance.mStageData[1].mSize, matinsttest::kPixelFloats);
    EXPECT_EQ(mInstance.mStageData[2].mSize, 0u);
    EXPECT_EQ(mInstance.mExtraData.mSize, matinsttest::kExtraFloats);
    // Stage buffers of the blocks that exist, the light environment buffers, one sampler per slot.
    for (int32_t type : {26, 27, 17, 18, 19, 88, 90})
        EXPECT_TRUE(mInstance.mParameterTypes.Test(type)) << type;
    for (int32_t type : {28, 29, 89})
        EXPECT_FALSE(mInstance.mParameterTypes.Test(type)) << type;
    EXPECT_GE(mInstance.mParameters.FindIndex(88), 0);
    EXPECT_EQ(mInstance.mFirstFlaggedTexture, 0);
    EXPECT_EQ(mInstance.mTextures[0].mTextureFlags, 0x1u);
    EXPECT_EQ(mInstance.mTextures[2].mTextureFlags, 0x2u);
    EXPECT_EQ(mInstance.mTextures[0].mhDefaultTexture.GetObjectName(), Symbol("wood"));
    EXPECT_EQ(mInstance.mTransforms.GetSize(), 1);
    // The light model removes draw flag 0x1; rim lighting is off, so bit 1 is cleared too.
    EXPECT_EQ(mInstance.mFeatureMask, ~0x3u);
}

TEST_F(MaterialInstanceTest, ASecondSetupOfTheSameMaterialOnlyAppliesSeeThrough)
{
    ASSERT_TRUE(SetUpStandard());
    const int32_t records = CallbackRecords(mMaterial);
    mInstance.mFlags &= ~QXMaterialInstance::kFlagBlendModeChanged;
    QXMaterialSetupRequest request;
    request.mbSeeThrough = true;
    EXPECT_FALSE(mInstance.Setup(request, {}));
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagSeeThrough, 0u);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagBlendModeChanged, 0u);
    EXPECT_EQ(CallbackRecords(mMaterial), records);
    EXPECT_EQ(GetMaterialCompiledData(mMaterial)->mInstanceCount, 1);

    // Forced, it runs again in full: still one entry in the list and no doubled callbacks.
    request.mbForce = true;
    EXPECT_TRUE(mInstance.Setup(request, {}));
    EXPECT_EQ(GetMaterialCompiledData(mMaterial)->mInstanceCount, 1);
    EXPECT_EQ(CallbackRecords(mMaterial), records);
}

TEST_F(MaterialInstanceTest, SetupRefusesWhatIsMissingAndStaysTornDown)
{
    struct Case
    {
        const char* name;
        bool ownerProps;
        bool material;
        bool compiled;
        int32_t variant;
    };
    const Case cases[] = {
        {"no owner set", false, true, true, 0},
        {"no material", true, false, true, 0},
        {"no compiled data", true, true, false, 0},
        {"variant out of range", true, true, true, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QXMaterialInstance instance;
        instance.mpOwner = &mOwner;
        instance.mhOwnerProps = c.ownerProps ? mOwnerProps : Handle<PropertySet>();
        Handle<PropertySet> material;
        if (c.material)
            material = c.compiled ? MakeMaterial((std::string(c.name) + ".prop").c_str(), StandardMaterialData())
                                  : MakeSet((std::string(c.name) + ".prop").c_str());
        instance.mhMaterial = material;
        QXMaterialSetupRequest request;
        request.mVariant = c.variant;
        request.mbForce = true;
        EXPECT_FALSE(instance.Setup(request, {}));
        EXPECT_EQ(instance.mFlags, 0u);
        EXPECT_EQ(instance.mpMaterialData, nullptr);
        EXPECT_TRUE(instance.mhAppliedMaterial.IsNull());
        if (c.material && c.compiled)
        {
            EXPECT_EQ(GetMaterialCompiledData(material)->mInstanceCount, 0);
        }
    }
}

TEST_F(MaterialInstanceTest, TeardownLetsGoOfEveryBinding)
{
    mInstance.mLegacyRenderTextureProperty = Symbol("screen");
    ASSERT_TRUE(SetUpStandard());
    SetKey(mOwnerProps, "screen - Render Camera", Symbol("Cam"));
    ASSERT_NE(mInstance.mpRenderTexture, nullptr);
    EXPECT_GT(CallbackRecords(mMaterial), 0);
    EXPECT_GT(CallbackRecords(mOwnerProps), 0);
    const Handle<QXTexture> wood = MakeTexture("wood");
    mInstance.SetKeyTexture(0, wood);
    ASSERT_NE(mInstance.ResolveTexture(0, nullptr), nullptr);

    mInstance.Teardown();
    EXPECT_EQ(CallbackRecords(mMaterial), 0);
    EXPECT_EQ(CallbackRecords(mOwnerProps), 0);
    EXPECT_EQ(GetMaterialCompiledData(mMaterial)->mInstanceCount, 0);
    EXPECT_EQ(GetMaterialCompiledData(mMaterial)->mpFirstInstance, nullptr);
    EXPECT_TRUE(mInstance.mhAppliedMaterial.IsNull());
    EXPECT_EQ(mInstance.mpRenderTexture, nullptr);
    EXPECT_EQ(RenderTexture::GetFirst(nullptr), nullptr);
    EXPECT_EQ(mInstance.mFlags, 0u);
    EXPECT_EQ(mInstance.mMaterialPasses, 0u);
    EXPECT_EQ(mInstance.mTechnique, -1);
    EXPECT_EQ(mInstance.mFirstFlaggedTexture, -1);
    EXPECT_EQ(mInstance.mTransforms.GetSize(), 0);
    EXPECT_EQ(mInstance.mStageData[1].mpData, nullptr);
    EXPECT_EQ(mInstance.mExtraData.mSize, 0u);
    EXPECT_FALSE(mInstance.mParameterTypes.Test(26));
    EXPECT_EQ(mInstance.mTextures[0].mpTexture, nullptr);
    EXPECT_TRUE(mInstance.mTextures[0].mhKeyTexture.IsNull());
    EXPECT_EQ(wood.GetObject()->mReleaseListeners.RemoveCallbacksOfObject(&mInstance), 0);
    // The keys reach the instance no more.
    SetKey(mMaterial, "Specular Power", 2.0f);
    EXPECT_EQ(mInstance.mFlags, 0u);
}

TEST_F(MaterialInstanceTest, InstancesOfOneMaterialFormItsListInOrder)
{
    ASSERT_TRUE(SetUpStandard());
    QXMaterialInstance second;
    second.mpOwner = &mOwner;
    second.mhOwnerProps = mOwnerProps;
    second.mhMaterial = mMaterial;
    ASSERT_TRUE(second.Setup({}, {}));
    QXMaterialData* data = GetMaterialCompiledData(mMaterial);
    EXPECT_EQ(data->mInstanceCount, 2);
    EXPECT_EQ(data->mpFirstInstance, &mInstance);
    EXPECT_EQ(data->mpLastInstance, &second);
    EXPECT_EQ(mInstance.mpNext, &second);
    EXPECT_EQ(second.mpPrev, &mInstance);

    mInstance.Teardown();
    EXPECT_EQ(data->mInstanceCount, 1);
    EXPECT_EQ(data->mpFirstInstance, &second);
    EXPECT_EQ(second.mpPrev, nullptr);
    second.Teardown();
    EXPECT_EQ(data->mpLastInstance, nullptr);
}

TEST_F(MaterialInstanceTest, ACopyTakesTheValuesButNotTheSetup)
{
    ASSERT_TRUE(SetUpStandard());
    mInstance.mLightGroupIndex = 3;
    SetKey(mMaterial, "Material - Visible", true);
    QXMaterialInstance copy(mInstance);
    EXPECT_EQ(copy.mpOwner, &mOwner);
    EXPECT_EQ(copy.mhMaterial, mMaterial);
    EXPECT_EQ(copy.mLightGroupIndex, 3);
    EXPECT_EQ(copy.mBaseMaterialName, mInstance.mBaseMaterialName);
    EXPECT_NE(copy.mFlags & QXMaterialInstance::kFlagVisible, 0u);
    EXPECT_EQ(copy.mpMaterialData, nullptr);
    EXPECT_EQ(copy.mStageData[1].mpData, nullptr);
    EXPECT_EQ(copy.mFlags & QXMaterialInstance::kFlagSetUp, 0u);
    EXPECT_EQ(copy.mVariant, 2);
    EXPECT_EQ(GetMaterialCompiledData(mMaterial)->mInstanceCount, 1);
    // Set up on its own, it is a second member of the list.
    EXPECT_TRUE(copy.Setup({}, {}));
    EXPECT_EQ(GetMaterialCompiledData(mMaterial)->mInstanceCount, 2);
}

TEST(QXMaterialInstanceArray, AGrowingArrayKeepsTheValuesOfItsInstances)
{
    DCArray<QXMaterialInstance> instances;
    for (int32_t i = 0; i < 9; ++i)
    {
        QXMaterialInstance& instance = *instances.AddDefault();
        instance.mFlags = QXMaterialInstance::kFlagCastsShadows | static_cast<uint32_t>(i);
        instance.mLightEnvGroup = i;
        instance.mTextures[1].mTextureFlags = 0x10u + static_cast<uint32_t>(i);
    }
    for (int32_t i = 0; i < 9; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(instances[i].mFlags, QXMaterialInstance::kFlagCastsShadows | static_cast<uint32_t>(i));
        EXPECT_EQ(instances[i].mLightEnvGroup, i);
        EXPECT_EQ(instances[i].mTextures[1].mTextureFlags, 0x10u + static_cast<uint32_t>(i));
    }
}

TEST_F(MaterialInstanceTest, NestedMaterialsGiveTheirRecordsKeysAndAreUnboundAtTeardown)
{
    QXMaterialData nestedData;
    nestedData.mMaterialName = Symbol("nested");
    Handle<PropertySet> nested = MakeMaterial("nested.prop", nestedData);
    QXMaterialData data = StandardMaterialData();
    QXMaterialNestedMaterial entry;
    entry.mhMaterial = nested;
    data.mCompiled[0].mNestedMaterials.Push(entry);
    data.mCompiled[0].mParameters[matinsttest::kSpecular].mNestedMaterialIndex = 0;
    // A record of a nested material that does not exist is skipped.
    data.mCompiled[0].mParameters[matinsttest::kGlow].mNestedMaterialIndex = 4;
    ASSERT_TRUE(SetUpStandard(data));

    SetKey(nested, "Specular Power", 1.0f);
    EXPECT_NEAR(Pixel(4), 3.321928f, 1e-6f);
    SetKey(mMaterial, "Specular Power", 2.0f); // the key lives on the nested material
    EXPECT_NEAR(Pixel(4), 3.321928f, 1e-6f);
    SetKey(mMaterial, "Glow Intensity", 4.0f);
    EXPECT_EQ(Pixel(5), 0.0f);

    // The nested material's current values reach the instance when it asks for them.
    nested.GetObject()->SetKeyValue(Symbol("Specular Power"), 2.0f);
    mInstance.PushAllKeyValues();
    EXPECT_NEAR(Pixel(4), 2.0f * 3.321928f, 1e-5f);

    mInstance.Teardown();
    EXPECT_EQ(CallbackRecords(nested), 0);
}
} // namespace
