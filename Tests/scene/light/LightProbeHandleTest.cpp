// The probe data as a resource type: found by its extension, its handle described, and the scene's
// "LightEnv Probe Data" key taking a Handle<LightProbeData> into the scene.

#include <gtest/gtest.h>

#include <string>

#include "../SceneTestSupport.h"
#include "meta/MetaClassDescription.h"
#include "resources/HandleObjectInfo.h"
#include "scene/SceneInstData.h"
#include "scene/light/LightProbeData.h"
#include "scene/render/SceneRenderRecords.h"

TEST(LightProbeResourceType, TheProbeExtensionAndTheHandleNameTheProbeData)
{
    MetaClassDescription* probe = GetMetaClassDescription<LightProbeData>();
    ASSERT_NE(probe, nullptr);
    EXPECT_STREQ(probe->mpExt, "probe");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("probe"), probe);
    MetaClassDescription* handle = FindMetaClassDescription(Symbol("Handle<LightProbeData>"));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle, GetMetaClassDescription<Handle<LightProbeData>>());
    EXPECT_NE(FindMetaClassDescription(Symbol("DCArray<LightProbeData::Tetrahedra>")), nullptr);
    EXPECT_NE(FindMetaClassDescription(Symbol("DCArray<LightProbeData::ProbeSH>")), nullptr);
}

TEST(LightProbeResourceType, TheScenesProbeKeyTakesAProbeHandle)
{
    scenetest::SceneHolder scenes;
    Scene* scene = scenes.Make("probe_key.scene");
    Agent* agent = scenetest::SceneHolder::AddAgent(scene, "probe_key.scene");
    ASSERT_NE(agent, nullptr);
    PropertySet* props = agent->GetAgentProps();
    ASSERT_NE(props, nullptr);
    SetupSceneModule(agent);
    const Handle<LightProbeData> probes(ResourceAddress(Symbol("baked.probe"), ResourceAddress::eScheme_Locator));
    props->SetKeyValue(Symbol("LightEnv Probe Data"), probes);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(scene->mhLightEnvProbeData.GetHandleObjectInfo(), probes.GetHandleObjectInfo());
    ASSERT_NE(scene->mhLightEnvProbeData.GetHandleObjectInfo(), nullptr);
    EXPECT_EQ(scene->mhLightEnvProbeData.GetHandleObjectInfo()->GetType(), GetMetaClassDescription<LightProbeData>());
    // A probe set marks the light environment: the scene has its light manager.
    EXPECT_NE(scene->GetLightManagerIfAny(), nullptr);
}
