// The navigation camera's keys: one row per key with its callback and its default in the module's
// property set, the callbacks that refuse numbers which are not finite, and the module's file.

#include "address/ResourceConcreteLocation.h"
#include "core/object/FunctionBase.h"
#include "movement/NavCam.h"
#include "properties/EnginePropertyKeys.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

namespace
{
struct NavCamKeyRow
{
    const Symbol& key;
    FunctionBase* (*makeDelegate)(NavCam* pNavCam);
    void (*writeDefault)(PropertySet& props, const Symbol& key);
};

template <auto Method>
FunctionBase* MakeNavCamDelegate(NavCam* pNavCam)
{
    return NewMethodDelegate(pNavCam, Method);
}

NavCam_EnumMode NavCamModeValue(int32_t value)
{
    NavCam_EnumMode mode;
    mode.mVal = value;
    return mode;
}

// In the order the callbacks are attached, and so fired when the camera binds.
const NavCamKeyRow kNavCamKeys[] = {
    {PropertyKeys::NavCamMode, &MakeNavCamDelegate<&NavCam::SetMode>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, NavCamModeValue(NavCam::eLookAt)); }},
    {PropertyKeys::NavCamHomePosition, &MakeNavCamDelegate<&NavCam::StoreFiniteVector<&NavCam::mHomePos>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, Vector3()); }},
    {PropertyKeys::NavCamTriggerHorizontalPercentage,
     &MakeNavCamDelegate<&NavCam::StoreFiniteFloat<&NavCam::mHorizontalTriggerPercentage>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, 0.4f); }},
    {PropertyKeys::NavCamTriggerVerticalPercentage,
     &MakeNavCamDelegate<&NavCam::StoreFiniteFloat<&NavCam::mVerticalTriggerPercentage>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, 0.4f); }},
    {PropertyKeys::NavCamTargetAgent, &MakeNavCamDelegate<&NavCam::SetTargetAgentName>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, String()); }},
    {PropertyKeys::NavCamTargetAgentNode, &MakeNavCamDelegate<&NavCam::SetTargetNodeName>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, String("LookHere")); }},
    {PropertyKeys::NavCamTargetOffset, &MakeNavCamDelegate<&NavCam::StoreFiniteVector<&NavCam::mTargetOffset>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, Vector3(0.0f, 0.0f, 0.5f)); }},
    {PropertyKeys::NavCamAnimation, &MakeNavCamDelegate<&NavCam::SetAnimation>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, AnimOrChore()); }},
    {PropertyKeys::NavCamAnimationTime, &MakeNavCamDelegate<&NavCam::SetAnimationTime>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, 0.0f); }},
    {PropertyKeys::NavCamAnimationMinTime, &MakeNavCamDelegate<&NavCam::StoreFiniteFloat<&NavCam::mAnimationMinTime>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, 0.0f); }},
    {PropertyKeys::NavCamAnimationMaxTime, &MakeNavCamDelegate<&NavCam::StoreFiniteFloat<&NavCam::mAnimationMaxTime>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, 1000.0f); }},
    {PropertyKeys::NavCamDampen, &MakeNavCamDelegate<&NavCam::StoreFiniteFloat<&NavCam::mDampenValue>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, 5.0f); }},
    {PropertyKeys::NavCamLocked, &MakeNavCamDelegate<&NavCam::StoreBool<&NavCam::mbLocked>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, false); }},
    {PropertyKeys::NavCamInterestingAgents, &MakeNavCamDelegate<&NavCam::SetInterestingAgents>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, DCArray<String>()); }},
    {PropertyKeys::NavCamResetOnActivate, &MakeNavCamDelegate<&NavCam::SetResetOnActivate>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, true); }},
    {PropertyKeys::NavCamOrbitRelative, &MakeNavCamDelegate<&NavCam::StoreBool<&NavCam::mbOrbitRelative>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, false); }},
    {PropertyKeys::NavCamDynamicConversationReferenceAgent, &MakeNavCamDelegate<&NavCam::SetDynConvReferenceAgent>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, String("cam_nav")); }},
    {PropertyKeys::NavCamDynamicConversationDistance,
     &MakeNavCamDelegate<&NavCam::StoreFiniteFloat<&NavCam::mDynConvDistance>>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, 2.0f); }},
    {PropertyKeys::NavCamAlwaysActive, &MakeNavCamDelegate<&NavCam::SetAlwaysActive>,
     [](PropertySet& p, const Symbol& k) { p.SetKeyValue(k, false); }},
    {PropertyKeys::NavCamOrbitOffset, &MakeNavCamDelegate<&NavCam::SetOrbitOffset>,
     [](PropertySet& p, const Symbol& k) {
         p.SetKeyValue(k, Polar{1.0f, 0.0f, 0.0f});
     }},
    {PropertyKeys::NavCamOrbitMin, &MakeNavCamDelegate<&NavCam::SetOrbitMin>,
     [](PropertySet& p, const Symbol& k) {
         p.SetKeyValue(k, Polar{0.0001f, -99999.0f, -99999.0f});
     }},
    {PropertyKeys::NavCamOrbitMax, &MakeNavCamDelegate<&NavCam::SetOrbitMax>,
     [](PropertySet& p, const Symbol& k) {
         p.SetKeyValue(k, Polar{9999.0f, 99999.0f, 99999.0f});
     }},
};

} // namespace

void AddNavCamKeyCallbacks(NavCam* pNavCam, PropertySet& props)
{
    for (const NavCamKeyRow& row : kNavCamKeys)
        if (FunctionBase* delegate = row.makeDelegate(pNavCam))
            if (!props.AddKeyCallback(row.key, delegate))
                delete delegate;
}

void RemoveNavCamKeyCallbacks(NavCam* pNavCam, PropertySet& props)
{
    for (const NavCamKeyRow& row : kNavCamKeys)
        props.RemoveAllCallbacks(pNavCam, row.key);
}

void WriteNavCamModuleDefaults(PropertySet& props)
{
    for (const NavCamKeyRow& row : kNavCamKeys)
        row.writeDefault(props, row.key);
}

bool RegisterNavCamModule(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet module;
    WriteNavCamModuleDefaults(module);
    return WritePropertySetToLocation(location, String(GetModulePropertyFileRow(ModuleId::NavCam).mpFileName), module);
}

void NavCam::SetTargetAgentName(const String& name)
{
    mTargetAgentName = name;
    mbTargetResolved = false;
}

void NavCam::SetTargetNodeName(const String& name)
{
    mTargetNodeName = name;
    mbTargetResolved = false;
}

void NavCam::SetResetOnActivate(bool bReset)
{
    mbResetOnActivate = bReset;
    mbResetPending = bReset;
}
