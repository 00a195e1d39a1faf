// The texture slots of a material instance: which handle a slot shows, the cache and its change
// callback (shared by every slot that shows the same texture), key textures and the owner's
// overrides.

#include "QXMaterialInstanceFixture.h"
#include "render/StaticRenderResources.h"

namespace
{
using matinsttest::MaterialInstanceTest;
using matinsttest::StandardMaterialData;

// How many of the instance's callbacks the texture holds (removed and counted: the caller is done
// with the texture).
int32_t TakeCallbacks(const Handle<QXTexture>& hTexture, const QXMaterialInstance& instance)
{
    return hTexture.GetObject()->mReleaseListeners.RemoveCallbacksOfObject(&instance);
}

TEST_F(MaterialInstanceTest, ASlotShowsTheFirstReadyOfOverrideKeyAndDefault)
{
    ASSERT_TRUE(SetUpStandard());
    const Handle<QXTexture> overrideTexture = MakeTexture("override");
    const Handle<QXTexture> keyTexture = MakeTexture("key");
    const Handle<QXTexture> defaultTexture = MakeTexture("default");
    const Handle<QXTexture> empty = MakeTexture("empty", false);
    struct Case
    {
        const char* name;
        Handle<QXTexture> overrideHandle, keyHandle, defaultHandle;
        const Handle<QXTexture>* expected;
    };
    const Case cases[] = {
        {"override first", overrideTexture, keyTexture, defaultTexture, &overrideTexture},
        {"key next", Handle<QXTexture>(), keyTexture, defaultTexture, &keyTexture},
        {"default last", Handle<QXTexture>(), Handle<QXTexture>(), defaultTexture, &defaultTexture},
        {"not ready falls back", empty, empty, defaultTexture, &defaultTexture},
        {"missing falls back", Handle<QXTexture>::HandleFromName(Symbol("nowhere.d3dtx")), keyTexture, defaultTexture,
         &keyTexture},
        {"none ready", empty, Handle<QXTexture>(), Handle<QXTexture>(), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QXMaterialInstance::TextureSlot& slot = mInstance.mTextures[5];
        slot.mhOverrideTexture = c.overrideHandle;
        slot.mhKeyTexture = c.keyHandle;
        slot.mhDefaultTexture = c.defaultHandle;
        QXTexture* resolved = mInstance.ResolveTexture(5, nullptr);
        EXPECT_EQ(resolved, c.expected != nullptr ? c.expected->GetObject() : nullptr);
        if (c.expected != nullptr)
        {
            EXPECT_EQ(slot.mpTexture, resolved);
            // Cached: asked again, the slot answers without looking.
            slot.mhOverrideTexture.Clear();
            slot.mhKeyTexture.Clear();
            EXPECT_EQ(mInstance.ResolveTexture(5, nullptr), resolved);
            EXPECT_EQ(TakeCallbacks(*c.expected, mInstance), 1);
            slot.mpTexture = nullptr;
        }
    }
}

TEST_F(MaterialInstanceTest, ASharedTextureKeepsItsCallbackUntilTheLastSlotLetsGo)
{
    ASSERT_TRUE(SetUpStandard());
    const Handle<QXTexture> shared = MakeTexture("shared");
    QXTexture* texture = shared.GetObject();
    const Handle<QXTexture> other = MakeTexture("other");
    mInstance.mTextures[0].mhDefaultTexture = shared;
    mInstance.mTextures[1].mhDefaultTexture = shared;
    ASSERT_EQ(mInstance.ResolveTexture(0, nullptr), texture);
    ASSERT_EQ(mInstance.ResolveTexture(1, nullptr), texture);

    // Slot 0 takes another key texture; slot 1 still shows the shared texture, whose callback stays
    // and still reaches slot 1.
    mInstance.SetKeyTexture(0, other);
    EXPECT_EQ(mInstance.mTextures[0].mpTexture, nullptr);
    ASSERT_EQ(mInstance.mTextures[1].mpTexture, texture);
    texture->mReleaseListeners.Call(texture, GetMetaClassDescription<QXTexture>());
    EXPECT_EQ(mInstance.mTextures[1].mpTexture, nullptr);
    texture->mReleaseListeners.Clear(); // as the texture does after calling its listeners

    // Shown by one slot only, the texture loses the callback when that slot lets go.
    mInstance.SetKeyTexture(0, Handle<QXTexture>());
    ASSERT_EQ(mInstance.ResolveTexture(0, nullptr), texture);
    mInstance.SetKeyTexture(0, other);
    EXPECT_EQ(TakeCallbacks(shared, mInstance), 0);
}

TEST_F(MaterialInstanceTest, ATextureThatChangesLeavesEverySlotShowingIt)
{
    ASSERT_TRUE(SetUpStandard());
    const Handle<QXTexture> shared = MakeTexture("changing");
    mInstance.mTextures[0].mhDefaultTexture = shared;
    mInstance.mTextures[3].mhDefaultTexture = shared;
    ASSERT_NE(mInstance.ResolveTexture(0, nullptr), nullptr);
    ASSERT_NE(mInstance.ResolveTexture(3, nullptr), nullptr);
    mInstance.mFlags &= ~QXMaterialInstance::kFlagTexturesChanged;
    QXTexture* texture = shared.GetObject();
    texture->mReleaseListeners.Call(texture, GetMetaClassDescription<QXTexture>());
    texture->mReleaseListeners.Clear();
    EXPECT_EQ(mInstance.mTextures[0].mpTexture, nullptr);
    EXPECT_EQ(mInstance.mTextures[3].mpTexture, nullptr);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);
}

TEST_F(MaterialInstanceTest, AToonSlotShowsTheRampOfItsShades)
{
    ASSERT_TRUE(SetUpStandard());
    mInstance.SetToonShades(4);
    QXTexture* ramp = mInstance.ResolveTexture(2, nullptr);
    EXPECT_EQ(ramp, GetToonTexture(nullptr, 4));
    EXPECT_NE(ramp, nullptr);
}

TEST_F(MaterialInstanceTest, KeyTexturesAreSetOnceAndReset)
{
    QXMaterialData data = StandardMaterialData();
    for (QXMaterialCompiledData& variant : data.mCompiled)
    {
        QXMaterialTextureParam derived;
        derived.mValueType = 1;
        derived.mScalarOffset[1] = 10; // pixel 10-11
        variant.mTextureParams.Push(derived);
        variant.mTextures[0].mFirstParamIndex = 0;
        variant.mTextures[0].mParamCount = 1;
    }
    ASSERT_TRUE(SetUpStandard(data));
    mInstance.mStageData[1].mpData[10] = 3.0f;
    mInstance.mStageData[1].mpData[11] = 4.0f;
    const Handle<QXTexture> wood = MakeTexture("wood");
    mInstance.mFlags = QXMaterialInstance::kFlagSetUp;
    SetKey(mMaterial, "Diffuse Map", wood);
    EXPECT_EQ(mInstance.mTextures[0].mhKeyTexture, wood);
    // The parameters derived from the old texture are zeroed.
    EXPECT_EQ(Pixel(10), 0.0f);
    EXPECT_EQ(Pixel(11), 0.0f);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagStageDataChanged, 0u);

    mInstance.mFlags = QXMaterialInstance::kFlagSetUp;
    mInstance.SetKeyTexture(0, wood);
    EXPECT_EQ(mInstance.mFlags, QXMaterialInstance::kFlagSetUp);

    mInstance.ResetKeyTextures();
    EXPECT_TRUE(mInstance.mTextures[0].mhKeyTexture.IsNull());
}

TEST_F(MaterialInstanceTest, ALoadedToonTextureSetsTheCutoff)
{
    ASSERT_TRUE(SetUpStandard());
    const Handle<QXTexture> ramp = MakeTexture("ramp");
    ramp.GetObject()->mToonGradientCutoff = 0.375f;
    mInstance.SetKeyTexture(1, ramp); // record 1 is the toon texture
    EXPECT_EQ(Pixel(6), 0.375f);
}

TEST_F(MaterialInstanceTest, OverridesGoByTextureNameThenByRole)
{
    ASSERT_TRUE(SetUpStandard());
    const Handle<QXTexture> byName = MakeTexture("by_name");
    const Handle<QXTexture> byRole1 = MakeTexture("by_role1");
    const Handle<QXTexture> byRole3 = MakeTexture("by_role3");
    mInstance.mTextures[0].mhDefaultTexture = Handle<QXTexture>::HandleFromName(Symbol("wall.d3dtx"));
    mInstance.mTextures[4].mTextureFlags = 0x8 | 0x2; // roles 1 and 3
    Map<Symbol, Handle<QXTexture>> names;
    names[Symbol("wall.d3dtx")] = byName;
    Map<int32_t, Handle<QXTexture>> roles;
    roles[3] = byRole3;
    roles[1] = byRole1;
    QXMaterialTextureOverrides overrides;
    overrides.mpByName = &names;
    overrides.mpByRole = &roles;
    mInstance.mFlags &= ~QXMaterialInstance::kFlagTexturesChanged;
    mInstance.ApplyTextureOverrides(overrides);
    EXPECT_EQ(mInstance.mTextures[0].mhOverrideTexture, byName);
    EXPECT_EQ(mInstance.mTextures[4].mhOverrideTexture, byRole1); // the lowest role found
    EXPECT_EQ(mInstance.mTextures[2].mhOverrideTexture, byRole1); // the toon slot has role 1
    EXPECT_TRUE(mInstance.mTextures[3].mhOverrideTexture.IsNull());
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);

    // The same overrides again change nothing; without them the override goes.
    mInstance.mFlags &= ~QXMaterialInstance::kFlagTexturesChanged;
    mInstance.ApplyTextureOverrides(overrides);
    EXPECT_EQ(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);
    mInstance.ApplyTextureOverrides({});
    EXPECT_TRUE(mInstance.mTextures[0].mhOverrideTexture.IsNull());
    EXPECT_NE(mInstance.mFlags & QXMaterialInstance::kFlagTexturesChanged, 0u);
}
} // namespace
