#include "chore/Style.h"

#include "animation/AnimationValueInterfaceBase.h"
#include "chore/PaletteClassStatus.h"
#include "chore/StyleIdlePrefs.h"
#include "chore/StyleStartUp.h"
#include "chore/StyleSwitches.h"
#include "core/diag/Diagnostics.h"
#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "scene/agent/Agent.h"
#include "scene/agent/AgentModules.h"
#include "scene/agent/Node.h"

const Style::KeyCallback Style::kIdleCallbacks[kSlots] = {
    &Style::OnIdle1Changed, &Style::OnIdle2Changed, &Style::OnIdle3Changed,
    &Style::OnIdle4Changed, &Style::OnIdle5Changed,
};
const Style::KeyCallback Style::kGuideCallbacks[kSlots] = {
    &Style::OnGuide1Changed, &Style::OnGuide2Changed, &Style::OnGuide3Changed,
    &Style::OnGuide4Changed, &Style::OnGuide5Changed,
};

namespace
{
const Symbol& IdleKeyOf(int32_t slot)
{
    return *kStyleSlotKeys[2 * (slot - 1)];
}

const Symbol& GuideKeyOf(int32_t slot)
{
    return *kStyleSlotKeys[2 * (slot - 1) + 1];
}

const Symbol* const kStyleUserKeys[Style::kSlots] = {
    &PropertyKeys::UserIdle1, &PropertyKeys::UserIdle2, &PropertyKeys::UserIdle3,
    &PropertyKeys::UserIdle4, &PropertyKeys::UserIdle5,
};
const Symbol* const kStylePropsKeys[Style::kSlots] = {
    &PropertyKeys::StyleIdleProps1, &PropertyKeys::StyleIdleProps2, &PropertyKeys::StyleIdleProps3,
    &PropertyKeys::StyleIdleProps4, &PropertyKeys::StyleIdleProps5,
};

using StyleBoolDelegate = MethodOptimizedImpl<Style, bool>;
using StyleStringDelegate = MethodOptimizedImpl<Style, const String&>;
} // namespace

Style::Style()
{
    mIdleManager.mpStyle = this;
}

Style::Style(const Style& other)
    : mpAgent(other.mpAgent), mpBaseIdleController(other.mpBaseIdleController), mIdleManager(other.mIdleManager)
{
    for (int32_t i = 0; i < kSlots; ++i)
    {
        mGuideNames[i] = other.mGuideNames[i];
        mpIdleControllers[i] = other.mpIdleControllers[i];
        mpGuideControllers[i] = other.mpGuideControllers[i];
    }
    mIdleManager.mpStyle = this;
}

Style::~Style()
{
    for (int32_t i = 0; i < kSlots; ++i)
    {
        if (mpIdleControllers[i])
            RemoveController(mpIdleControllers[i].Get());
        if (mpGuideControllers[i])
            RemoveController(mpGuideControllers[i].Get());
    }
    if (PropertySet* props = AgentProps())
    {
        const StyleBoolDelegate onOff(this, &Style::OnStyleIdlesOnChanged);
        props->RemoveKeyCallback(PropertyKeys::StyleIdlesOn, &onOff);
        for (const Symbol* key : kStylePropsKeys)
            props->RemoveKey(*key);
        for (int32_t slot = 1; slot <= kSlots; ++slot)
        {
            UnhookKey(IdleKeyOf(slot), kIdleCallbacks[slot - 1]);
            UnhookKey(GuideKeyOf(slot), kGuideCallbacks[slot - 1]);
            UnhookKey(*kStyleUserKeys[slot - 1], &Style::OnUserIdleChanged);
        }
    }
}

PropertySet* Style::AgentProps() const
{
    return mpAgent != nullptr ? mpAgent->GetAgentProps() : nullptr;
}

void Style::HookKey(const Symbol& key, KeyCallback callback)
{
    PropertySet* props = AgentProps();
    if (props == nullptr)
        return;
    FunctionBase* delegate = NewMethodDelegate<Style, const String&>(this, callback);
    if (delegate != nullptr && !props->AddKeyCallback(key, delegate))
        delete delegate;
}

void Style::UnhookKey(const Symbol& key, KeyCallback callback)
{
    PropertySet* props = AgentProps();
    if (props == nullptr)
        return;
    const StyleStringDelegate pattern(this, callback);
    props->RemoveKeyCallback(key, &pattern);
}

void Style::WriteSlotKey(const Symbol& key, const String& value)
{
    PropertySet* props = AgentProps();
    if (props == nullptr)
        return;
    if (PropertySet::KeyInfo* info = props->FindKeyInfo(key, PropertySet::eFind_Create))
        info->SetValue(props, &value, GetMetaClassDescription<String>());
}

// ---- Set-up -------------------------------------------------------------------------------------

Style* Style::FindForAgent(const Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    return node != nullptr ? node->GetObjData<Style>(Symbol()) : nullptr;
}

void Style::OnSetupAgent(Agent* pAgent)
{
    Node* node = pAgent != nullptr ? pAgent->GetNode() : nullptr;
    PropertySet* props = pAgent != nullptr ? pAgent->GetAgentProps() : nullptr;
    if (node == nullptr || props == nullptr || !props->IsMyParent(GetModulePropertyHandle(ModuleId::Style), true))
        return;
    auto* style = new Style();
    if (style == nullptr)
        return;
    style->SetAgent(pAgent);
    FunctionBase* onOff = NewMethodDelegate<Style, bool>(style, &Style::OnStyleIdlesOnChanged);
    if (onOff != nullptr && !props->AddKeyCallback(PropertyKeys::StyleIdlesOn, onOff))
        delete onOff;
    for (int32_t slot = 1; slot <= kSlots; ++slot)
    {
        if (!IsStyleSlotPersistent(slot))
            continue;
        style->HookKey(IdleKeyOf(slot), kIdleCallbacks[slot - 1]);
        style->HookKey(GuideKeyOf(slot), kGuideCallbacks[slot - 1]);
        style->HookKey(*kStyleUserKeys[slot - 1], &Style::OnUserIdleChanged);
    }
    if (!node->AddObjData<Style>(Symbol(), style))
    {
        delete style;
        return;
    }
    props->CallAllCallbacks(style);
}

// ---- Chores driving slot keys ---------------------------------------------------------------------

bool Style::AddAnimationValue(PlaybackController* controller, AnimationValueInterfaceBase* value)
{
    if (value == nullptr)
        return true;
    const Symbol name = value->mName;
    for (int32_t slot = 1; slot <= kSlots; ++slot)
    {
        const bool idle = name == IdleKeyOf(slot);
        if (!idle && name != GuideKeyOf(slot))
            continue;
        Ptr<PlaybackController>& owner = idle ? mpIdleControllers[slot - 1] : mpGuideControllers[slot - 1];
        if (owner)
        {
            EngineLog(LogLevel::Diagnostic, "Style", "%s: a style idle slot key is driven by two chores at once\n",
                      mpAgent != nullptr ? mpAgent->mName.c_str() : "");
            return false;
        }
        owner = controller;
        PropertySet* props = AgentProps();
        if (props != nullptr)
            props->CreateKeyIfMissing(idle ? IdleKeyOf(slot) : GuideKeyOf(slot), GetMetaClassDescription<String>());
        if (idle)
            SetStyleIdlesOnKey(props, true);
        if (!IsStyleSlotPersistent(slot))
            HookKey(idle ? IdleKeyOf(slot) : GuideKeyOf(slot),
                    idle ? kIdleCallbacks[slot - 1] : kGuideCallbacks[slot - 1]);
        return true;
    }
    return true;
}

void Style::RemoveController(PlaybackController* controller)
{
    if (controller == nullptr)
        return;
    const Ptr<PlaybackController> hold(controller);
    if (!StyleIdlePrefBool(PropertyKeys::UseNewStyleIdles, false))
        ReleaseLegacyController(controller);
    for (int32_t slot = 1; slot <= kSlots; ++slot)
    {
        const bool persistent = IsStyleSlotPersistent(slot);
        if (mpIdleControllers[slot - 1].Get() == controller)
        {
            if (!persistent)
                UnhookKey(IdleKeyOf(slot), kIdleCallbacks[slot - 1]);
            SetStyleIdlesOnKey(AgentProps(), false);
            if (!persistent)
                WriteSlotKey(IdleKeyOf(slot), String(" "));
            mpIdleControllers[slot - 1] = nullptr;
        }
    }
    for (int32_t slot = 1; slot <= kSlots; ++slot)
        if (mpGuideControllers[slot - 1].Get() == controller)
        {
            if (!IsStyleSlotPersistent(slot))
            {
                UnhookKey(GuideKeyOf(slot), kGuideCallbacks[slot - 1]);
                WriteSlotKey(GuideKeyOf(slot), String());
            }
            mpGuideControllers[slot - 1] = nullptr;
        }
}

void Style::ReleaseLegacyController(PlaybackController* controller)
{
    for (int32_t slot = 1; slot <= kSlots; ++slot)
    {
        const bool persistent = IsStyleSlotPersistent(slot);
        if (mpIdleControllers[slot - 1].Get() == controller)
        {
            if (!persistent)
                UnhookKey(IdleKeyOf(slot), kIdleCallbacks[slot - 1]);
            const ActingPaletteClass::PaletteClassStatus* status = ActingPaletteClass::FindStatus(slot, mpAgent);
            if (status == nullptr || status->mDialogID == -1)
            {
                SetStyleIdlesOnKey(AgentProps(), false);
                if (!persistent)
                {
                    WriteSlotKey(IdleKeyOf(slot), String());
                    if (status != nullptr)
                        StopSlotIdle(slot);
                }
            }
            mpIdleControllers[slot - 1] = nullptr;
        }
        if (mpGuideControllers[slot - 1].Get() == controller)
        {
            if (!persistent)
            {
                UnhookKey(GuideKeyOf(slot), kGuideCallbacks[slot - 1]);
                WriteSlotKey(GuideKeyOf(slot), String());
            }
            mpGuideControllers[slot - 1] = nullptr;
        }
    }
}

// ---- Key callbacks ---------------------------------------------------------------------------------

void Style::OnStyleIdlesOnChanged(bool on)
{
    if (on)
    {
        OnStyleIdleSettingChanged();
        StartBaseIdle();
        return;
    }
    for (int32_t slot = 1; slot <= kSlots; ++slot)
        if (IsStyleSlotPersistent(slot))
            StopSlotIdle(slot);
    StopBaseIdle();
}

void Style::OnIdleChanged(int32_t slot, const String& value)
{
    const String guide = mGuideNames[slot - 1];
    PlaySlotIdle(slot, guide, value, false);
}

void Style::OnGuideChanged(int32_t slot, const String& value)
{
    if (value == mGuideNames[slot - 1])
        return;
    mGuideNames[slot - 1] = value;
    if (IsStyleSlotPersistent(slot))
        OnStyleIdleSettingChanged();
}

// ---- Module start-up --------------------------------------------------------------------------------

bool StartStyleModule()
{
    SetAgentModuleSetup(ModuleId::Style, &Style::OnSetupAgent);
    return true;
}

void StopStyleModule()
{
    SetAgentModuleSetup(ModuleId::Style, nullptr);
}
