#include "text/LegacyTextModule.h"

#include "dialog/DialogResource.h"
#include "dlg/Dlg.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "text/LegacyText.h"

#include <new>

namespace
{
void SetupTextModule(Agent* agent)
{
    RenderObject_Text::OnSetupAgent(agent, GetModulePropertyHandle(ModuleId::Text));
}

template <class T>
void SetDefault(PropertySet& set, const char* key, const T& value)
{
    set.SetKeyValue(Symbol(key), value);
}
} // namespace

bool RenderObject_Text::CreateModuleProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    SetDefault(module, "Text Color", Color(1.0f, 1.0f, 1.0f, 1.0f));
    SetDefault(module, "Text Font", Handle<Font>());
    SetDefault(module, "Text Scale", 1.0f);
    SetDefault(module, "Non-Proportional Text Scale", Vector3(1.0f, 1.0f, 1.0f));
    SetDefault(module, "Text Kerning", 1.0f);
    SetDefault(module, "Text Leading", 1.0f);
    SetDefault(module, "Text Skew", 0.0f);
    SetDefault(module, "Text String", String());
    SetDefault(module, "Text Background", false);
    SetDefault(module, "Text Confine", false);
    SetDefault(module, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 2});
    SetDefault(module, "Text Alignment Vertical", EnumVTextAlignmentType{{}, 0});
    SetDefault(module, "Text Shadow Color", Color(0.0f, 0.0f, 0.0f, 1.0f));
    SetDefault(module, "Text Shadow Height", 1.0f);
    SetDefault(module, "Text Background Color", Color(0.274510f, 0.447059f, 0.843137f, 1.0f));
    SetDefault(module, "Text Width", 0.0f);
    SetDefault(module, "Text Min Width", 0.0f);
    SetDefault(module, "Text Min Height", 0.0f);
    SetDefault(module, "Text Extrude X", 2.0f);
    SetDefault(module, "Text Extrude Y", 2.0f);
    SetDefault(module, "Text Offset", Vector3(0.0f, 0.0f, 0.0f));
    SetDefault(module, "Text Playback Speed", 5.0f);
    SetDefault(module, "Text Percent To Display", 1.0f);
    SetDefault(module, "Text Max Lines To Display", int32_t{0});
    SetDefault(module, "Text Render Layer", int32_t{0});
    SetDefault(module, "Text Dialog File", Handle<DialogResource>());
    SetDefault(module, "Text Dialog Text Resource", String());
    SetDefault(module, "Text Dialog 2.0 File", Handle<Dlg>());
    SetDefault(module, "Text Dialog 2.0 Node Name", String());
    // Named by older games; nothing on the object follows them.
    SetDefault(module, "Text Key Agent Name", String());
    SetDefault(module, "Text Key Name", String());
    SetDefault(module, "Text Key Format String", String());
    SetDefault(module, "Text Reference Screen Size", Vector2(800.0f, 600.0f));
    SetDefault(module, "Text World Space Z", false);
    SetDefault(module, "Text Alpha Multiply", 1.0f);
    SetDefault(module, "Text Background Alpha Multiply", 1.0f);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Text).mpFileName), module);
}

RenderObject_Text* RenderObject_Text::OnSetupAgent(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    if (node->GetObjData<RenderObject_Text>(Symbol()) != nullptr)
        return nullptr;
    auto* text = new (std::nothrow) RenderObject_Text(pAgent->GetScene());
    if (text == nullptr)
        return nullptr;
    text->SetAgent(pAgent);
    if (!node->AddObjData(Symbol(), ::GetMetaClassDescription<RenderObject_Text>(), text))
    {
        delete text;
        return nullptr;
    }
    return text;
}

RenderObject_Text* RenderObject_Text::Find(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<RenderObject_Text>(Symbol()) : nullptr;
}

bool InstallLegacyTextModule()
{
    SetAgentModuleSetup(ModuleId::Text, &SetupTextModule);
    return true;
}

void RemoveLegacyTextModule()
{
    SetAgentModuleSetup(ModuleId::Text, nullptr);
}
