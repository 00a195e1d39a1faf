// Animated texture values of the mesh render object: the fifteen channels and their key names,
// what AddAnimationValues takes and refuses, the runtime keys WriteAnimatedTextureValues publishes
// and the contributions SetAnimatedValuesContext takes out.

#include <set>

#include "MeshObjectFixture.h"
#include "address/ResourceAddress.h"
#include "animation/AnimationMixerBase.h"
#include "animation/SingleValue.h"
#include "mesh/RenderObject_MeshAnimationChannels.h"
#include "playback/PlaybackController.h"
#include "properties/PropertySetSerialize.h"
#include "render/QXTexture.h"
#include "render/materials/QXMaterialData.h"
#include "resources/ObjCacheMgr.h"

namespace
{
using meshtest::MeshObjectTest;

Ptr<PlaybackController> PlayingController()
{
    Ptr<PlaybackController> controller(PlaybackController::New());
    controller->SetLength(1.0f);
    controller->Play();
    return controller;
}

// A value the mixer owns once it takes it.
template <class T>
Ptr<AnimationValueInterfaceBase> TextureValue(const char* name, int32_t kind, const T& value)
{
    auto* v = new SingleValue<T>(value);
    v->mName = Symbol(name);
    v->mFlags.Set(eAnimValue_OwnedByHolder);
    v->SetMixFlags(static_cast<uint32_t>(kind));
    return Ptr<AnimationValueInterfaceBase>(v);
}

Ptr<AnimationValueInterfaceBase> ValueForChannel(const MeshTextureChannel& channel, const char* name)
{
    if (channel.mSlot == MeshLegacyTextureAnimatedValues::kTextureNameSlot)
        return TextureValue(name, channel.mValueKind, String("grime.d3dtx"));
    if (channel.mSlot == MeshLegacyTextureAnimatedValues::kVisibilitySlot)
        return TextureValue(name, channel.mValueKind, false);
    return TextureValue(name, channel.mValueKind, 0.25f + static_cast<float>(channel.mSlot));
}

class MeshAnimationTest : public MeshObjectTest
{
protected:
    void TearDown() override
    {
        PlaybackController::FlushDeleted();
        MeshObjectTest::TearDown();
        PlaybackController::FlushDeleted();
    }
    // The entry a material's texture parameter would give the value name.
    static MeshLegacyTextureAnimatedValues& AddEntry(RenderObject_Mesh* mesh, const char* valueName,
                                                     const char* parameterName)
    {
        MeshLegacyTextureAnimatedValues& entry = *mesh->mLegacyTextureAnimatedValues.AddDefault();
        entry.mValueName = Symbol(valueName);
        entry.mParameterName = Symbol(parameterName);
        return entry;
    }
    static int32_t Contributions(const AnimationMixerBase* mixer)
    {
        return mixer->mActiveValues.mCount + mixer->mInactiveValues.mCount;
    }
};

TEST(MeshTextureChannels, FifteenChannelsCoverKindsSeventeenToThirtyOne)
{
    std::set<int32_t> kinds;
    std::set<int32_t> slots;
    for (const MeshTextureChannel& channel : kMeshTextureChannels)
    {
        kinds.insert(channel.mValueKind);
        slots.insert(channel.mSlot);
        EXPECT_EQ(MeshTextureChannelSlotForKind(channel.mValueKind), channel.mSlot);
    }
    EXPECT_EQ(kinds.size(), 15u);
    EXPECT_EQ(*kinds.begin(), 17);
    EXPECT_EQ(*kinds.rbegin(), 31);
    EXPECT_EQ(slots.size(), 15u);
    EXPECT_EQ(*slots.rbegin(), 14);
    for (int32_t kind : {0, 5, 16, 32, -1})
        EXPECT_EQ(MeshTextureChannelSlotForKind(kind), -1) << kind;
}

TEST_F(MeshAnimationTest, ValuesAreRefusedWithoutANameAnEntryOrAChannel)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Refusing");
    ASSERT_NE(mesh, nullptr);
    Ptr<PlaybackController> controller = PlayingController();
    struct RefusedCase
    {
        const char* mpName;
        int32_t mKind;
        bool mEntry;
    };
    for (const RefusedCase& c :
         {RefusedCase{"", 17, true}, RefusedCase{"Wall.Move", 17, false}, RefusedCase{"Wall.Move", 5, true},
          RefusedCase{"Wall.Move", 32, true}, RefusedCase{"Wall.Move", 16, true}})
    {
        SCOPED_TRACE(::testing::Message() << "'" << c.mpName << "' kind " << c.mKind);
        mesh->mLegacyTextureAnimatedValues.Truncate(0);
        if (c.mEntry)
            AddEntry(mesh, "Wall.Move", "Wall");
        Ptr<AnimationValueInterfaceBase> value = TextureValue(c.mpName, c.mKind, 0.5f);
        AnimationValueInterfaceBase* raw = value.Get();
        EXPECT_FALSE(mesh->AddAnimationValues(controller.Get(), value));
        EXPECT_EQ(value.Get(), nullptr) << "the reference is emptied in every case";
        for (int32_t i = 0; i < mesh->mLegacyTextureAnimatedValues.GetSize(); ++i)
            for (AnimationMixerBase* mixer : mesh->mLegacyTextureAnimatedValues[i].mMixers)
                EXPECT_EQ(mixer, nullptr);
        delete raw;
    }
    AnimationMixerBase* out = reinterpret_cast<AnimationMixerBase*>(mesh);
    EXPECT_FALSE(mesh->AddVertexAnimationValues(controller.Get(), &out));
    EXPECT_EQ(out, nullptr);
}

// A material set in the object cache whose compiled variants hold one texture (key and texture name).
HandleBase MakeTexturedMaterial(const char* name, const char* key, const char* textureName)
{
    QXMaterialData data;
    for (QXMaterialCompiledData& variant : data.mCompiled)
    {
        if (key == nullptr)
            continue;
        QXMaterialTexture texture;
        texture.mName = Symbol(key);
        texture.mTextureName = Symbol((std::string(textureName) + ".d3dtx").c_str());
        texture.mTextureNameWithoutExtension = Symbol(textureName);
        texture.mTextureIndex = 0;
        variant.mTextures.Push(texture);
    }
    auto* set = static_cast<PropertySet*>(GetMetaClassDescription<PropertySet>()->New());
    set->SetKeyValue(Symbol(kMaterialDataKeyName), data);
    FinishLoadKeys(*set, nullptr);
    return ObjCacheMgr::Get()->AddObject(ResourceAddress(Symbol(name)), set, GetMetaClassDescription<PropertySet>());
}

TEST_F(MeshAnimationTest, AValueNamingATextureOfAMaterialMakesItsEntry)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Materials");
    ASSERT_NE(mesh, nullptr);
    HandleBase plain = MakeTexturedMaterial("anim_plain.prop", nullptr, nullptr);
    HandleBase textured = MakeTexturedMaterial("anim_textured.prop", "Wall", "wall_grime");
    mesh->mMaterialInstances.AddDefault();
    mesh->mMaterialInstances.AddDefault();
    const HandleBase materials[] = {plain, textured};
    for (int32_t i = 0; i < 2; ++i)
    {
        QXMaterialInstance& instance = mesh->mMaterialInstances[i];
        instance.mpOwner = mesh;
        instance.mhOwnerProps = mesh->mpAgent->GetAgentProps()->GetHandle();
        instance.mhMaterial = Handle<PropertySet>(materials[i].GetHandleObjectInfo());
        ASSERT_TRUE(instance.Setup({}, {}));
    }
    Ptr<PlaybackController> controller = PlayingController();

    // A kind without a channel, or a name no material has, leaves the object as it was.
    for (const auto& [name, kind] : {std::pair{"wall_grime", 5}, std::pair{"wall_dust", 17}})
    {
        SCOPED_TRACE(name);
        Ptr<AnimationValueInterfaceBase> value = TextureValue(name, kind, 0.5f);
        AnimationValueInterfaceBase* raw = value.Get();
        EXPECT_FALSE(mesh->AddAnimationValues(controller.Get(), value));
        EXPECT_EQ(mesh->mLegacyTextureAnimatedValues.GetSize(), 0);
        delete raw;
    }

    Ptr<AnimationValueInterfaceBase> move = TextureValue("wall_grime", 17, 0.5f);
    EXPECT_TRUE(mesh->AddAnimationValues(controller.Get(), move));
    ASSERT_EQ(mesh->mLegacyTextureAnimatedValues.GetSize(), 1);
    const MeshLegacyTextureAnimatedValues& entry = mesh->mLegacyTextureAnimatedValues[0];
    EXPECT_EQ(entry.mValueName, Symbol("wall_grime"));
    EXPECT_EQ(entry.mParameterName, Symbol("Wall"));
    EXPECT_NE(entry.mMixers[MeshTextureChannelSlotForKind(17)], nullptr);
    // A second value of the same texture joins the entry.
    Ptr<AnimationValueInterfaceBase> scale = TextureValue("wall_grime", 19, 2.0f);
    EXPECT_TRUE(mesh->AddAnimationValues(controller.Get(), scale));
    EXPECT_EQ(mesh->mLegacyTextureAnimatedValues.GetSize(), 1);
    EXPECT_NE(mesh->mLegacyTextureAnimatedValues[0].mMixers[MeshTextureChannelSlotForKind(19)], nullptr);

    mesh->SetAnimatedValuesContext(controller.Get());
    mesh->mMaterialInstances.Truncate(0); // before their materials go
    ObjCacheMgr::Get()->ReleaseHandleObject(plain);
    ObjCacheMgr::Get()->ReleaseHandleObject(textured);
}

TEST_F(MeshAnimationTest, EveryChannelIsPublishedUnderItsKeyAndLeavesWithItsController)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Channels");
    ASSERT_NE(mesh, nullptr);
    AddEntry(mesh, "Wall.Anim", "Wall");
    Ptr<PlaybackController> controller = PlayingController();
    for (const MeshTextureChannel& channel : kMeshTextureChannels)
    {
        Ptr<AnimationValueInterfaceBase> value = ValueForChannel(channel, "Wall.Anim");
        EXPECT_TRUE(mesh->AddAnimationValues(controller.Get(), value)) << channel.mpSuffix;
        ASSERT_NE(mesh->mLegacyTextureAnimatedValues[0].mMixers[channel.mSlot], nullptr) << channel.mpSuffix;
    }
    mesh->WriteAnimatedTextureValues();
    PropertySet* runtime = mesh->mpAgent->GetRuntimeProps();
    ASSERT_NE(runtime, nullptr);
    for (const MeshTextureChannel& channel : kMeshTextureChannels)
    {
        SCOPED_TRACE(channel.mpSuffix);
        const Symbol key(("Wall - " + std::string(channel.mpSuffix)).c_str());
        if (channel.mSlot < MeshLegacyTextureAnimatedValues::kChannelCount)
        {
            const float* stored = runtime->GetKeyValue<float>(key);
            ASSERT_NE(stored, nullptr);
            EXPECT_FLOAT_EQ(*stored, 0.25f + static_cast<float>(channel.mSlot));
            EXPECT_FLOAT_EQ(mesh->mLegacyTextureAnimatedValues[0].mChannels[channel.mSlot], *stored);
        }
        else if (channel.mSlot == MeshLegacyTextureAnimatedValues::kTextureNameSlot)
        {
            const Handle<QXTexture>* stored = runtime->GetKeyValue<Handle<QXTexture>>(key);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->GetObjectName(), Symbol("grime.d3dtx"));
        }
        else
        {
            const bool* stored = runtime->GetKeyValue<bool>(key);
            ASSERT_NE(stored, nullptr);
            EXPECT_FALSE(*stored);
            EXPECT_EQ(mesh->mLegacyTextureAnimatedValues[0].mVisible, 0);
        }
    }

    mesh->SetAnimatedValuesContext(controller.Get());
    for (AnimationMixerBase* mixer : mesh->mLegacyTextureAnimatedValues[0].mMixers)
    {
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(Contributions(mixer), 0);
    }
    // Without contributions the channels keep their last values.
    mesh->WriteAnimatedTextureValues();
    EXPECT_FLOAT_EQ(*runtime->GetKeyValue<float>(Symbol("Wall - Move U")), 0.25f);
}

TEST_F(MeshAnimationTest, HalfContributionMovesTheChannelHalfWay)
{
    RenderObject_Mesh* mesh = AddMeshAgent("Half");
    ASSERT_NE(mesh, nullptr);
    AddEntry(mesh, "Floor.Anim", "Floor");
    Ptr<PlaybackController> controller = PlayingController();
    controller->SetContribution(0.5f);
    Ptr<AnimationValueInterfaceBase> scale = TextureValue("Floor.Anim", 19, 3.0f);
    ASSERT_TRUE(mesh->AddAnimationValues(controller.Get(), scale));
    Ptr<AnimationValueInterfaceBase> texture = TextureValue("Floor.Anim", 22, String("other.d3dtx"));
    ASSERT_TRUE(mesh->AddAnimationValues(controller.Get(), texture));
    mesh->WriteAnimatedTextureValues();
    PropertySet* runtime = mesh->mpAgent->GetRuntimeProps();
    // Scale U starts at 1: half way to 3 is 2.
    const float* stored = runtime->GetKeyValue<float>(Symbol("Floor - Scale U"));
    ASSERT_NE(stored, nullptr);
    EXPECT_FLOAT_EQ(*stored, 2.0f);
    EXPECT_NE(runtime->GetKeyValue<Handle<QXTexture>>(Symbol("Floor - Texture")), nullptr)
        << "a texture name at a contribution of one half is taken";
}
} // namespace
