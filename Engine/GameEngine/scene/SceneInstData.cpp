#include "scene/SceneInstData.h"

#include <new>

#include "meta/MetaDescriptionTables.h"
#include "scene/Scene.h"
#include "scene/SceneKeys.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

SceneInstData::SceneInstData(Agent* pAgent) : mpAgent(pAgent), mpScene(pAgent ? pAgent->GetScene() : nullptr)
{
    if (mpAgent)
        BindSceneKeys(mpScene, mpAgent->GetAgentProps());
}

SceneInstData::~SceneInstData()
{
    if (mpAgent)
        UnbindSceneKeys(mpScene, mpAgent->GetAgentProps());
    mpAgent = nullptr;
}

void SetupSceneModule(Agent* pAgent)
{
    Scene* scene = pAgent ? pAgent->GetScene() : nullptr;
    Node* node = pAgent ? pAgent->GetNode() : nullptr;
    if (!scene || !node || pAgent->GetName() != scene->GetName() || node->GetObjData<SceneInstData>(Symbol()))
        return;
    SceneInstData* record = new (std::nothrow) SceneInstData(pAgent);
    if (record && !node->AddObjData(Symbol(), record))
        delete record;
}

bool InstallSceneModuleSetup()
{
    SetAgentModuleSetup(ModuleId::Scene, &SetupSceneModule);
    return true;
}

void RemoveSceneModuleSetup()
{
    SetAgentModuleSetup(ModuleId::Scene, nullptr);
}

namespace
{
// Records are made by the scene module only, never through the description; the owner destroys
// them through it.
struct SceneInstDataObjectFunctions
{
    static void Delete(void* p) { delete static_cast<SceneInstData*>(p); }
    static void Destroy(void* p) { static_cast<SceneInstData*>(p)->~SceneInstData(); }
    static constexpr MetaObjectFunctions kTable = {nullptr, &Delete, nullptr, nullptr, &Destroy, nullptr};
};

void DescribeSceneInstData(MetaClassDescription* d)
{
    BeginDescription(d, "SceneInstData", 0, static_cast<int32_t>(sizeof(SceneInstData)),
                     &SceneInstDataObjectFunctions::kTable);
}
} // namespace

META_DESCRIPTION_GETTER(SceneInstData, &DescribeSceneInstData)
