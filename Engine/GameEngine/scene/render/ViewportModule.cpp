#include "scene/render/ViewportModule.h"

#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/render/RenderModuleKeys.h"
#include "scene/render/RenderObject_HLSMovie.h"
#include "scene/render/RenderObject_Viewport.h"

#include <new>

namespace
{
void SetupViewportModule(Agent* agent)
{
    RenderObject_Viewport::OnSetupAgent(agent, GetModulePropertyHandle(ModuleId::Viewport));
}
} // namespace

bool RenderObject_Viewport::CreateModuleProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    module.SetKeyValue(ViewportKeys::kOrigin, ViewportKeys::kDefaultOrigin);
    module.SetKeyValue(ViewportKeys::kSize, ViewportKeys::kDefaultSize);
    module.SetKeyValue(ViewportKeys::kCamera, Symbol(ViewportKeys::kDefaultCameraName));
    module.SetKeyValue(ViewportKeys::kRelative, ViewportKeys::kDefaultRelative);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Viewport).mpFileName),
                                      module);
}

RenderObject_Viewport* RenderObject_Viewport::OnSetupAgent(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    if (node->GetObjData<RenderObject_Viewport>(Symbol()) != nullptr)
        return nullptr;
    auto* viewport = new (std::nothrow) RenderObject_Viewport(pAgent->GetScene());
    if (viewport == nullptr)
        return nullptr;
    viewport->SetAgent(pAgent);
    if (!node->AddObjDataFirst(Symbol(), ::GetMetaClassDescription<RenderObject_Viewport>(), viewport))
    {
        delete viewport;
        return nullptr;
    }
    return viewport;
}

bool InstallViewportModule()
{
    SetAgentModuleSetup(ModuleId::Viewport, &SetupViewportModule);
    return true;
}

void RemoveViewportModule()
{
    SetAgentModuleSetup(ModuleId::Viewport, nullptr);
}

bool InstallViewportModules()
{
    return InstallViewportModule() && InstallHLSMovieModule();
}

void RemoveViewportModules()
{
    RemoveHLSMovieModule();
    RemoveViewportModule();
}
