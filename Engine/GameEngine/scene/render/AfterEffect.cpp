#include "scene/render/AfterEffect.h"

#include "core/object/FunctionBase.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

#include <cstddef>
#include <new>

namespace
{
const Symbol kSelectableKey("Selectable");

AfterEffectList& TheAfterEffectList()
{
    static AfterEffectList sList;
    return sList;
}

void SetupAfterEffectModule(Agent* agent)
{
    AttachAfterEffect(agent, GetModulePropertyHandle(ModuleId::AfterEffect));
}

void DescribeAfterEffect(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<AfterEffect>(d, "AfterEffect");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    AddMemberRows(d, sMembers,
                  {
                      {"mSelectable", offsetof(AfterEffect, mSelectable), &GetMetaClassDescription<bool>},
                  });
#pragma GCC diagnostic pop
}
} // namespace

META_DESCRIPTION_GETTER(AfterEffect, &DescribeAfterEffect)

AfterEffect::~AfterEffect()
{
    if (Agent* agent = mpAgent.Get())
        if (PropertySet* props = agent->GetAgentProps())
            props->RemoveAllCallbacks(this, Symbol());
    AfterEffectList& list = TheAfterEffectList();
    if (mpPrev != nullptr)
        mpPrev->mpNext = mpNext;
    else if (list.mpHead == this)
        list.mpHead = mpNext;
    if (mpNext != nullptr)
        mpNext->mpPrev = mpPrev;
    else if (list.mpTail == this)
        list.mpTail = mpPrev;
    if (list.mCount > 0)
        --list.mCount;
    mpPrev = nullptr;
    mpNext = nullptr;
    mpAgent = nullptr;
}

const AfterEffectList& GetAfterEffectList()
{
    return TheAfterEffectList();
}

bool RegisterAfterEffectModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    module.SetKeyValue(kSelectableKey, false);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::AfterEffect).mpFileName),
                                      module);
}

AfterEffect* AttachAfterEffect(Agent* agent, const Handle<PropertySet>& moduleProps)
{
    Node* node = agent != nullptr ? agent->GetNode() : nullptr;
    PropertySet* props = agent != nullptr ? agent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(moduleProps, true))
        return nullptr;
    auto* effect = new (std::nothrow) AfterEffect();
    if (effect == nullptr)
        return nullptr;
    AfterEffectList& list = TheAfterEffectList();
    effect->mpNext = list.mpHead;
    if (list.mpHead != nullptr)
        list.mpHead->mpPrev = effect;
    else
        list.mpTail = effect;
    list.mpHead = effect;
    ++list.mCount;
    effect->mpAgent = agent;
    if (FunctionBase* delegate = NewMethodDelegate<AfterEffect, bool>(effect, &AfterEffect::SetSelectable))
        props->AddKeyCallback(kSelectableKey, delegate);
    props->CallAllCallbacks(static_cast<const void*>(effect));
    if (!node->AddObjData(Symbol(), effect))
    {
        delete effect;
        return nullptr;
    }
    return effect;
}

bool InstallAfterEffectModule()
{
    SetAgentModuleSetup(ModuleId::AfterEffect, &SetupAfterEffectModule);
    return true;
}

void RemoveAfterEffectModule()
{
    SetAgentModuleSetup(ModuleId::AfterEffect, nullptr);
}
