#include "scene/light/EnvironmentTile.h"

#include <new>

#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/render/SceneRenderRecords.h"

namespace
{
// The tile-holder mark is bit 0x2 of the node's flags, the bit that also makes invalidations below
// the node name it as their source: what lies below a tile hears which tile root moved.
constexpr uint16_t kTileHolderFlag = Node::eFlag_NameSelfAsSource;

void SetupEnvironmentTileModule(Agent* agent)
{
    AttachEnvironmentTile(agent, GetModulePropertyHandle(ModuleId::EnvTile));
}

void DescribeEnvironmentTile(MetaClassDescription* d)
{
    BeginDescription<EnvironmentTile>(d, "EnvironmentTile");
}
} // namespace

META_DESCRIPTION_GETTER(EnvironmentTile, &DescribeEnvironmentTile)

EnvironmentTile::~EnvironmentTile()
{
    Shutdown();
    mpScene = nullptr;
}

void EnvironmentTile::Setup(Agent* pAgent)
{
    mpAgent = pAgent;
    mpScene = pAgent != nullptr ? pAgent->GetScene() : nullptr;
    mpLightManager = mpScene != nullptr ? mpScene->GetLightManager() : nullptr;
    if (Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr)
    {
        node->mFlags |= kTileHolderFlag;
        node->AddListener(this);
    }
    if (mpLightManager != nullptr)
        mpLightManager->AddEnvironmentTile(this);
    if (PropertySet* props = GetAgentProps())
        props->CallAllCallbacks(static_cast<const void*>(this));
}

void EnvironmentTile::Shutdown()
{
    if (mpAgent != nullptr)
    {
        if (Node* node = mpAgent->GetNode())
        {
            node->DetachChildren(false);
            node->mFlags &= static_cast<uint16_t>(~kTileHolderFlag);
            if (GetNode() == node)
                node->RemoveListener(this);
        }
        if (PropertySet* props = mpAgent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
        mpAgent = nullptr;
    }
    if (mpLightManager != nullptr)
    {
        mpLightManager->RemoveEnvironmentTile(this);
        mpLightManager = nullptr;
    }
}

PropertySet* EnvironmentTile::GetAgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}

Symbol EnvironmentTile::GetAgentName() const
{
    return mpAgent != nullptr ? mpAgent->GetNameSymbol() : Symbol();
}

bool RegisterEnvironmentTileModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::EnvTile).mpFileName), module);
}

EnvironmentTile* AttachEnvironmentTile(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    auto* tile = new (std::nothrow) EnvironmentTile();
    if (tile == nullptr)
        return nullptr;
    tile->Setup(pAgent);
    if (!node->AddObjData(Symbol(), tile))
    {
        delete tile;
        return nullptr;
    }
    return tile;
}

EnvironmentTile* FindEnvironmentTile(Node* pNode)
{
    for (Node* node = pNode; node != nullptr; node = node->mpParent)
    {
        if ((node->mFlags & kTileHolderFlag) == 0)
            continue;
        if (auto* tile = node->GetObjData<EnvironmentTile>(Symbol()))
            return tile;
    }
    return nullptr;
}

bool InstallEnvironmentTileModule()
{
    SetAgentModuleSetup(ModuleId::EnvTile, &SetupEnvironmentTileModule);
    return true;
}

void RemoveEnvironmentTileModule()
{
    SetAgentModuleSetup(ModuleId::EnvTile, nullptr);
}
