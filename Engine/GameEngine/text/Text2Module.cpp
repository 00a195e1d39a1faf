#include "text/Text2Module.h"

#include "dlg/Dlg.h"
#include "meta/EnumWrapperTables.h"
#include "meta/TextAlignmentTypes.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "render/Font.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"
#include "scene/render/SceneTextHooks.h"
#include "text/RenderObject_Text2.h"

#include <new>

namespace
{
void SetupText2Agent(Agent* agent)
{
    Text2Module::SetupAgent(agent, GetModulePropertyHandle(ModuleId::Text2));
}

void InvalidateAgentText2Layout(Agent* agent)
{
    if (RenderObject_Text2* text = Text2Module::Find(agent))
        text->InvalidateLayout();
}

template <class T>
void SetText2Default(PropertySet& set, const char* key, const T& value)
{
    set.SetKeyValue(Symbol(key), value);
}
} // namespace

bool RegisterText2Module(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    SetText2Default(module, "Text Color", Color(1.0f, 1.0f, 1.0f, 1.0f));
    SetText2Default(module, "Text Image Color", Color(1.0f, 1.0f, 1.0f, 1.0f));
    SetText2Default(module, "Text Font", Handle<Font>());
    SetText2Default(module, "Text Glyph Scale", 1.0f);
    SetText2Default(module, "Text Image Scale", 1.0f);
    SetText2Default(module, "Text Scale", 1.0f);
    SetText2Default(module, "Text Scale Non-Proportional", Vector3(1.0f, 1.0f, 1.0f));
    SetText2Default(module, "Text Kerning", 1.0f);
    SetText2Default(module, "Text Leading", 1.0f);
    SetText2Default(module, "Text Skew", 0.0f);
    SetText2Default(module, "Text String", String());
    SetText2Default(module, "Text Background", false);
    SetText2Default(module, "Text Confine", false);
    SetText2Default(module, "Text Alignment Horizontal", EnumHTextAlignmentType{{}, 1});
    SetText2Default(module, "Text Alignment Vertical", EnumVTextAlignmentType{{}, 2});
    SetText2Default(module, "Text Orientation", EnumTextOrientationType{{}, 0});
    SetText2Default(module, "Text Shadow Color", Color(0.0f, 0.0f, 0.0f, 1.0f));
    SetText2Default(module, "Text Shadow Height", 0.0f);
    SetText2Default(module, "Text Background Color", Color(70.0f / 255.0f, 114.0f / 255.0f, 215.0f / 255.0f, 1.0f));
    SetText2Default(module, "Text Width", 0.0f);
    SetText2Default(module, "Text Min Width", 0.0f);
    SetText2Default(module, "Text Min Height", 0.0f);
    SetText2Default(module, "Text Extrude X", 2.0f);
    SetText2Default(module, "Text Extrude Y", 2.0f);
    SetText2Default(module, "Text Offset", Vector3(0.0f, 0.0f, 0.0f));
    SetText2Default(module, "Text Playback Speed", 1.0f);
    SetText2Default(module, "Text Percent To Display", 1.0f);
    SetText2Default(module, "Text Max Lines To Display", int32_t{0});
    SetText2Default(module, "Text Render Layer", int32_t{0});
    SetText2Default(module, "Text Dialog 2.0 File", Handle<Dlg>());
    SetText2Default(module, "Text Dialog 2.0 Node Name", String());
    // Named by the game data; nothing on the text object follows them.
    SetText2Default(module, "Text Key Agent Name", String());
    SetText2Default(module, "Text Key Name", String());
    SetText2Default(module, "Text Key Format String", String());
    SetText2Default(module, "Text Reference Screen Size", Vector2(800.0f, 600.0f));
    SetText2Default(module, "Text Alpha Multiply", 1.0f);
    SetText2Default(module, "Text Background Alpha Multiply", 1.0f);
    SetText2Default(module, "Text Distance Field Smoothness", 0.0f);
    SetText2Default(module, "Text Pixels Per World Unit", 100.0f);
    SetText2Default(module, "Text Depth Test", false);
    SetText2Default(module, "Text Double Sided", true);
    SetText2Default(module, "Text Render After Post-Effects", false);
    SetText2Default(module, "Text Right To Left", false);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::Text2).mpFileName), module);
}

RenderObject_Text2* Text2Module::SetupAgent(Agent* pAgent, const Handle<PropertySet>& moduleProps)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    if (node->GetObjData<RenderObject_Text2>(Symbol()) != nullptr)
        return nullptr;
    auto* text = new (std::nothrow) RenderObject_Text2(pAgent->GetScene());
    if (text == nullptr)
        return nullptr;
    text->Attach(pAgent);
    if (!node->AddObjData(Symbol(), ::GetMetaClassDescription<RenderObject_Text2>(), text))
    {
        delete text;
        return nullptr;
    }
    return text;
}

RenderObject_Text2* Text2Module::Find(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<RenderObject_Text2>(Symbol()) : nullptr;
}

bool InstallText2Module()
{
    SetAgentModuleSetup(ModuleId::Text2, &SetupText2Agent);
    GetSceneTextHooks().invalidateAgentTextLayout = &InvalidateAgentText2Layout;
    return true;
}

void RemoveText2Module()
{
    GetSceneTextHooks().invalidateAgentTextLayout = nullptr;
    SetAgentModuleSetup(ModuleId::Text2, nullptr);
}
