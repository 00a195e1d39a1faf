#include "language/LipSync2.h"

#include "address/ResourceConcreteLocation.h"
#include "properties/GlobalPrefs.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"

namespace
{
struct LipSync2Settings
{
    bool mEnabled = false;
    bool mLineBuffers = false;
    float mStartBuffer = 0.0f;
    float mEndBuffer = 0.0f;
    // Follows its key; nothing reads it.
    float mChoreEndBuffer = -1.0f;
};

LipSync2Settings& LipSync2Cache()
{
    static LipSync2Settings sSettings;
    return sSettings;
}

void StoreLipSync2Enabled(bool value)
{
    LipSync2Cache().mEnabled = value;
}
void StoreLineBuffersEnabled(bool value)
{
    LipSync2Cache().mLineBuffers = value;
}
void StoreLineStartBuffer(float value)
{
    LipSync2Cache().mStartBuffer = value;
}
void StoreLineEndBuffer(float value)
{
    LipSync2Cache().mEndBuffer = value;
}
void StoreChoreEndBuffer(float value)
{
    LipSync2Cache().mChoreEndBuffer = value;
}

const Symbol kLipSync2EnabledKey("Enable LipSync 2.0");
const Symbol kLineBuffersKey("Enable Lipsync Line Buffers");
const Symbol kLineStartBufferKey("Lipsync Line Start Buffer");
const Symbol kLineEndBufferKey("Lipsync Line End Buffer");
const Symbol kChoreEndBufferKey("Chore End Lipsync Buffer Time");

const char kLipSync2ProjectFile[] = "project_lipsync2.prop";

struct BoolSettingRow
{
    const Symbol* mpKey;
    void (*mpStore)(bool);
    bool mWrittenDefault;
};
struct FloatSettingRow
{
    const Symbol* mpKey;
    void (*mpStore)(float);
    float mWrittenDefault;
};
const BoolSettingRow kBoolSettings[] = {
    {&kLipSync2EnabledKey, &StoreLipSync2Enabled, true},
    {&kLineBuffersKey, &StoreLineBuffersEnabled, false},
};
const FloatSettingRow kFloatSettings[] = {
    {&kLineStartBufferKey, &StoreLineStartBuffer, 0.0f},
    {&kLineEndBufferKey, &StoreLineEndBuffer, 0.0f},
    {&kChoreEndBufferKey, &StoreChoreEndBuffer, -1.0f},
};
} // namespace

bool LipSync2::IsLipSync2Enabled()
{
    return LipSync2Cache().mEnabled;
}

bool LipSync2::AreLineBuffersEnabled()
{
    return LipSync2Cache().mLineBuffers;
}

float LipSync2::GetLineBufferTimeA()
{
    return LipSync2Cache().mStartBuffer;
}

float LipSync2::GetLineBufferTimeB()
{
    return LipSync2Cache().mEndBuffer;
}

float LipSync2::GetEffectiveLineBufferTimeA()
{
    return IsLipSync2Enabled() && AreLineBuffersEnabled() ? GetLineBufferTimeA() : 0.0f;
}

float LipSync2::GetEffectiveLineBufferTimeB()
{
    return IsLipSync2Enabled() && AreLineBuffersEnabled() ? GetLineBufferTimeB() : 0.0f;
}

void LipSync2::InstallProjectCallbacks()
{
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    if (prefs == nullptr)
        return;
    for (const BoolSettingRow& row : kBoolSettings)
        prefs->AddKeyCallback(*row.mpKey, new FunctionImpl<bool>(row.mpStore));
    for (const FloatSettingRow& row : kFloatSettings)
        prefs->AddKeyCallback(*row.mpKey, new FunctionImpl<float>(row.mpStore));
}

void LipSync2::RemoveProjectCallbacks()
{
    Handle<PropertySet> prefsHandle = GetGlobalPrefs();
    PropertySet* prefs = prefsHandle.GetObject();
    if (prefs == nullptr)
        return;
    for (const BoolSettingRow& row : kBoolSettings)
        prefs->RemoveKeyCallback(*row.mpKey, row.mpStore);
    for (const FloatSettingRow& row : kFloatSettings)
        prefs->RemoveKeyCallback(*row.mpKey, row.mpStore);
}

void LipSync2::ResetProjectSettings()
{
    LipSync2Cache() = LipSync2Settings();
}

bool RegisterLipSync2ProjectProps(const Ptr<ResourceConcreteLocation>& location)
{
    PropertySet defaults;
    for (const BoolSettingRow& row : kBoolSettings)
        defaults.SetKeyValue(*row.mpKey, row.mWrittenDefault);
    for (const FloatSettingRow& row : kFloatSettings)
        defaults.SetKeyValue(*row.mpKey, row.mWrittenDefault);
    return WritePropertySetToLocation(location, String(kLipSync2ProjectFile), defaults);
}
