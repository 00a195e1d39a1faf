// A scene's stored form: the bytes the engine writes against bytes built by hand, reading them back
// (transient agents dropped, records indexed, the preload package named), round trips through the
// binary and JSON streams, and refused input.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneTestSupport.h"
#include "meta/MetaOperations.h"
#include "properties/EnginePropertyKeys.h"
#include "resources/HandleObjectInfo.h"
#include "resources/ObjCacheMgr.h"
#include "scene/SceneSerialize.h"
#include "streams/MetaStream_JSON.h"
#include "support/MetaStreamTestSupport.h"

namespace
{
struct StoredAgent
{
    const char* name;
    bool transient;
};

struct StoredSceneCase
{
    const char* label;
    bool hidden;
    const char* name;
    std::vector<const char*> references;
    std::vector<StoredAgent> agents;
};

const StoredSceneCase kStoredSceneCases[] = {
    {"empty", false, "", {}, {}},
    {"hidden without agents", true, "empty.scene", {}, {}},
    {"agents and references",
     false,
     "town.scene",
     {"street.scene", "hall.scene"},
     {{"Hero", false}, {"Ghost", true}, {"ANA", false}}},
    {"only transients", true, "x.scene", {"y.scene"}, {{"Temp", true}, {"Temp2", true}}},
};

std::vector<std::string> InfoNamesOf(Scene& scene)
{
    std::vector<std::string> names;
    for (Scene::AgentInfo* info = scene.GetAgentInfos().GetHead(); info;
         info = LinkedList<Scene::AgentInfo>::Next(info))
        names.emplace_back(info->mAgentName.c_str());
    return names;
}

std::vector<std::string> ReferenceNamesOf(Scene& scene)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < scene.mReferencedScenes.mSize; ++i)
        names.push_back(std::to_string(scene.mReferencedScenes[i].GetObjectName().GetCRC()));
    return names;
}

void FillScene(Scene& scene, const StoredSceneCase& c)
{
    scene.SetName(c.name);
    scene.SetHidden(c.hidden);
    // Neither is stored: a read scene keeps what it was constructed with.
    scene.mTimeScale = 0.25f;
    scene.mbActive = true;
    for (const char* reference : c.references)
    {
        Handle<Scene> handle;
        handle.SetObject(ResourceAddress(Symbol(reference)), GetMetaClassDescription<Scene>());
        scene.mReferencedScenes.Push(HandleLock<Scene>(handle));
    }
    for (const StoredAgent& agent : c.agents)
    {
        Scene::AgentInfo* info = scene.AddAgentInfo(agent.name, {});
        ASSERT_NE(info, nullptr);
        info->mAgentSceneProps.SetKeyValue(PropertyKeys::SceneTransient, agent.transient);
    }
}

// A block: its size (counting the size field), then the bytes.
Bytes Block(const Bytes& inside)
{
    ByteWriter w;
    w.U32(static_cast<uint32_t>(inside.size() + 4)).Append(inside);
    return w.mBytes;
}

Bytes HandBuiltScene(Scene& scene, const StoredSceneCase& c)
{
    ByteWriter w;
    w.U8(c.hidden ? '1' : '0');
    w.Append(Block(ByteWriter().Text(c.name).mBytes));
    ByteWriter references;
    references.U32(static_cast<uint32_t>(c.references.size()));
    for (const char* reference : c.references)
        references.U64(Symbol(reference).GetCRC()).U64(GetMetaClassDescription<Scene>()->mHash);
    w.Append(Block(references.mBytes));
    ByteWriter agents;
    agents.U32(static_cast<uint32_t>(c.agents.size()));
    for (const StoredAgent& agent : c.agents)
    {
        // The property set's own form is its serialiser's business: taken as that writer gives it.
        PropertySet& props = scene.FindAgentInfo(Symbol(agent.name))->mAgentSceneProps;
        agents.Append(Block(ByteWriter().Text(agent.name).mBytes));
        agents.Append(Block(DefaultSection(WriteObject(props))));
    }
    w.Append(Block(agents.mBytes));
    return w.mBytes;
}

class SceneStoredFormTest : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(Agent::AllAgents().GetCount(), 0); }
};

TEST_F(SceneStoredFormTest, WrittenScenesEqualHandBuiltBytesAndReadBackWithoutTransients)
{
    for (const StoredSceneCase& c : kStoredSceneCases)
    {
        SCOPED_TRACE(c.label);
        Scene scene;
        FillScene(scene, c);
        int32_t result = 0;
        const Bytes written = WriteObject(scene, &result);
        ASSERT_EQ(result, eMetaOp_Succeed);
        EXPECT_EQ(DefaultSection(written), HandBuiltScene(scene, c));

        Scene back;
        ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
        EXPECT_EQ(back.IsHidden(), c.hidden);
        EXPECT_EQ(back.GetName(), String(c.name));
        EXPECT_EQ(back.mTimeScale, 1.0f);
        EXPECT_FALSE(back.IsActive());
        EXPECT_EQ(ReferenceNamesOf(back), ReferenceNamesOf(scene));
        std::vector<std::string> kept;
        for (const StoredAgent& agent : c.agents)
        {
            Scene::AgentInfo* info = back.FindAgentInfo(Symbol(agent.name));
            EXPECT_EQ(info == nullptr, agent.transient) << agent.name;
            if (!agent.transient)
                kept.emplace_back(agent.name);
            if (info)
            {
                EXPECT_EQ(info->mNameSymbol, Symbol(agent.name));
            }
        }
        EXPECT_EQ(InfoNamesOf(back), kept);
    }
}

TEST_F(SceneStoredFormTest, ReadReferencesLockTheirRecordsUntilTheSceneGoes)
{
    Scene scene;
    FillScene(scene, kStoredSceneCases[2]);
    const Bytes written = WriteObject(scene);
    scene.mReferencedScenes.Truncate(0);
    Handle<Scene> street;
    street.SetObject(ResourceAddress(Symbol("street.scene")), GetMetaClassDescription<Scene>());
    ASSERT_NE(street.GetHandleObjectInfo(), nullptr);
    const int32_t before = street.GetHandleObjectInfo()->GetLockCount();
    {
        Scene back;
        ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
        ASSERT_EQ(back.mReferencedScenes.mSize, 2);
        EXPECT_EQ(back.mReferencedScenes[0].GetHandleObjectInfo(), street.GetHandleObjectInfo());
        EXPECT_EQ(street.GetHandleObjectInfo()->GetLockCount(), before + 1);
    }
    EXPECT_EQ(street.GetHandleObjectInfo()->GetLockCount(), before);
}

TEST_F(SceneStoredFormTest, ReadingNamesThePreloadPackageAfterTheScene)
{
    Scene scene;
    scene.SetName("town.scene");
    const Bytes written = WriteObject(scene);
    EXPECT_TRUE(scene.mhPreloadPackage.IsNull());
    Scene back;
    ASSERT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_EQ(back.mhPreloadPackage.GetObjectName(), Symbol("town.scene.preloadpackagerts"));
    EXPECT_EQ(back.mhPreloadPackage.GetTypeDescription(), GetMetaClassDescription<PreloadPackage::RuntimeDataScene>());
}

TEST_F(SceneStoredFormTest, ALoadedPreloadPackageTakesTheNameItIsKnownBy)
{
    MetaClassDescription* packageType = GetMetaClassDescription<PreloadPackage::RuntimeDataScene>();
    const ResourceAddress address(Symbol("harbour.scene.preloadpackagerts"), ResourceAddress::eScheme_Locator);
    Handle<PreloadPackage::RuntimeDataScene> package(
        ObjCacheMgr::Get()->AddObject(address, packageType->New(), packageType).GetHandleObjectInfo());
    ASSERT_NE(package.GetObject(), nullptr);
    EXPECT_TRUE(package.GetObject()->mName.empty());
    Scene scene;
    scene.SetName("harbour.scene");
    Scene back;
    ASSERT_EQ(ReadObject(WriteObject(scene), back), eMetaOp_Succeed);
    EXPECT_EQ(back.mhPreloadPackage.GetHandleObjectInfo(), package.GetHandleObjectInfo());
    EXPECT_EQ(package.GetObject()->mName, String("harbour.scene.preloadpackagerts"));
}

TEST_F(SceneStoredFormTest, RoundTripsThroughTheVersionedJsonStream)
{
    const int format = MetaStream_JSON::eFormat_Versioned;
    Scene scene;
    FillScene(scene, kStoredSceneCases[2]);
    scene.FindAgentInfo(Symbol("Hero"))->mAgentSceneProps.SetKeyValue(Symbol("e2e value"), 2.5f);
    Ptr<DataStream> target = NewMemoryStream();
    {
        MetaStream_JSON stream(format);
        ASSERT_TRUE(stream.Attach(target, eMetaStreamMode_Write, MetaStreamParams()));
        ASSERT_EQ(MetaSerializeObject(&stream, &scene, GetMetaClassDescription<Scene>()), eMetaOp_Succeed);
        stream.Close();
    }
    ByteSource source(StreamBytes(target));
    MetaStream_JSON stream(format);
    ASSERT_TRUE(stream.Attach(source.mStream, eMetaStreamMode_Read, MetaStreamParams()));
    Scene back;
    ASSERT_EQ(MetaSerializeObject(&stream, &back, GetMetaClassDescription<Scene>()), eMetaOp_Succeed);
    EXPECT_EQ(back.GetName(), String("town.scene"));
    EXPECT_EQ(InfoNamesOf(back), (std::vector<std::string>{"Hero", "ANA"}));
    EXPECT_EQ(ReferenceNamesOf(back), ReferenceNamesOf(scene));
    const float* value = back.FindAgentInfo(Symbol("Hero"))->mAgentSceneProps.GetKeyValue<float>(Symbol("e2e value"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 2.5f);
}

// The agent block of a written scene starts after the name and reference blocks.
size_t AgentBlockOffset(const Bytes& section)
{
    const size_t afterName = 1 + ReadU32(section, 1);
    return afterName + ReadU32(section, afterName);
}

TEST_F(SceneStoredFormTest, BadAgentCountsAndBlockSizesFailTheRead)
{
    Scene scene;
    FillScene(scene, kStoredSceneCases[2]);
    const Bytes section = DefaultSection(WriteObject(scene));
    const size_t agents = AgentBlockOffset(section);
    ASSERT_EQ(ReadU32(section, agents + 4), 3u);

    struct Damage
    {
        const char* label;
        size_t offset;
        uint32_t value;
    };
    const Damage kDamages[] = {
        {"negative count", agents + 4, 0xFFFFFFFFu},
        {"huge count", agents + 4, 0x7FFFFFFFu},
        {"count past the records", agents + 4, 4},
        {"agent name block past the end", agents + 8, 0x7FFFFFF0u},
        {"reference count past the end", 1 + ReadU32(section, 1) + 4, 1000000},
    };
    for (const Damage& d : kDamages)
    {
        SCOPED_TRACE(d.label);
        Bytes bad = section;
        for (int i = 0; i < 4; ++i)
            bad[d.offset + i] = static_cast<uint8_t>(d.value >> (8 * i));
        Scene back;
        EXPECT_NE(ReadObject(MakeStream(bad), back), eMetaOp_Succeed);
    }
    // The undamaged section reads.
    Scene back;
    EXPECT_EQ(ReadObject(MakeStream(section), back), eMetaOp_Succeed);
    EXPECT_EQ(InfoNamesOf(back), (std::vector<std::string>{"Hero", "ANA"}));
}

TEST_F(SceneStoredFormTest, HandleObjectSetRemembersTheRecordTheSceneHandleNames)
{
    Scene scene;
    FillScene(scene, kStoredSceneCases[2]);
    MetaClassDescription* d = GetMetaClassDescription<Scene>();
    EXPECT_EQ(PerformMetaOperation(&scene, d, nullptr, eMetaOpId_PreloadReferences, nullptr, nullptr), eMetaOp_Succeed);
    EXPECT_EQ(PerformMetaOperation(&scene, d, nullptr, eMetaOpId_SetObjectName, nullptr, nullptr), eMetaOp_Succeed);

    Handle<Scene> record;
    record.SetObject(ResourceAddress(Symbol("remembered.scene")), d);
    ASSERT_NE(record.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(
        PerformMetaOperation(&scene, d, nullptr, eMetaOpId_HandleObjectSet, nullptr, record.GetHandleObjectInfo()),
        eMetaOp_Succeed);
    EXPECT_EQ(scene.mpHandleObjectInfo, record.GetHandleObjectInfo());
    EXPECT_EQ(scene.GetSceneHandle().GetHandleObjectInfo(), record.GetHandleObjectInfo());
    Scene detached;
    EXPECT_TRUE(detached.GetSceneHandle().IsNull());
}

// The scene keeps a counted reference to the record operation 72 gave it: the record outlives every
// other holder while the scene lives, and goes with the table once the scene is gone.
TEST_F(SceneStoredFormTest, TheSceneHoldsItsRecordWhileItLives)
{
    MetaClassDescription* d = GetMetaClassDescription<Scene>();
    const ResourceAddress address(Symbol("counted.scene"));
    auto scene = std::make_unique<Scene>();
    HandleObjectInfo* raw = nullptr;
    {
        Handle<Scene> record;
        record.SetObject(address, d);
        raw = record.GetHandleObjectInfo();
        ASSERT_NE(raw, nullptr);
        const int32_t before = raw->GetRefCount();
        ASSERT_EQ(PerformMetaOperation(scene.get(), d, nullptr, eMetaOpId_HandleObjectSet, nullptr, raw),
                  eMetaOp_Succeed);
        EXPECT_EQ(raw->GetRefCount(), before + 1);
    }
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    ASSERT_NE(cache, nullptr);
    cache->UnloadStale(0, false);
    ASSERT_TRUE(cache->IsCached(address)) << "the table let go of a record the scene holds";
    ASSERT_EQ(cache->Find(address).GetHandleObjectInfo(), raw);
    EXPECT_EQ(scene->GetSceneHandle().GetObjectName(), Symbol("counted.scene"));
    scene.reset();
    cache->UnloadStale(0, false);
    EXPECT_FALSE(cache->IsCached(address));
}

TEST_F(SceneStoredFormTest, AgentRecordsAndTheirListAreDescribed)
{
    MetaClassDescription* info = GetMetaClassDescription<Scene::AgentInfo>();
    EXPECT_STREQ(info->GetName().c_str(), "Scene::AgentInfo");
    std::vector<std::string> members;
    for (MetaMemberDescription* m = info->mpFirstMember; m; m = m->mpNextMember)
        members.push_back(std::string(m->mpName) + ":" + m->mpMemberDesc->GetName().c_str());
    EXPECT_EQ(members,
              (std::vector<std::string>{"mpAgent:Ptr<PtrBase>", "mAgentName:String", "mAgentSceneProps:PropertySet"}));
    EXPECT_NE(info->GetOperation(eMetaOpId_Serialize), nullptr);
    MetaMemberDescription* list = GetMetaClassDescription<Scene>()->mpFirstMember;
    while (list && std::string(list->mpName) != "mAgentList")
        list = list->mpNextMember;
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->mpMemberDesc->GetName().c_str(), "LinkedList<Scene::AgentInfo,0>");
    EXPECT_NE(list->mpMemberDesc->mFlags & MetaClassDescription::eFlag_NotSerialised, 0u);
}
} // namespace
