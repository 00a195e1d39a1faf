#include "dialog/DialogUI.h"

#include <algorithm>

#include "address/ResourceConcreteLocation.h"
#include "core/diag/Diagnostics.h"
#include "dialog/TimedText.h"
#include "meta/MetaClassDescription.h"
#include "properties/ModulePropertyFiles.h"
#include "properties/PropertyFileIO.h"
#include "properties/PropertySet.h"
#include "render/Font.h"
#include "resources/HandleTypeSupport.h"
#include "script/host/ScriptManager.h"

namespace
{
DialogUI gDialogUI;

constexpr const char* kDialogChoiceModuleFile = "module_dialog_choice.prop";
constexpr const char* kDialogChoiceFont = "Comic Sans MS_12.font";
constexpr const char* kDialogChoiceText = "Dialog Choice";

void AddDialogChoiceParent(PropertySet& module, ModuleId parent)
{
    Handle<PropertySet> handle;
    handle.SetObject(ResourceAddress(GetModulePropertyFileRow(parent).mpFileName),
                     GetMetaClassDescription<PropertySet>());
    module.AddParent(handle, false, false, false, false);
}
} // namespace

DialogUI& DialogUI::Get()
{
    return gDialogUI;
}

DialogUI::~DialogUI()
{
    if (mTestCallbackRef != 0)
        ScriptManager::UnrefRegistry(mTestCallbackRef);
    mTestCallbackRef = 0;
    ClearTimedTexts();
    for (Callbacks& ring : mCallbacks)
        ring.Clear();
}

void DialogUI::Fire(Event event, int32_t dialogInstanceID)
{
    mCallbacks[event].Call(&dialogInstanceID, GetMetaClassDescription<int32_t>());
}

void DialogUI::SetCallback(Event event, const String& functionName)
{
    mCallbacks[event].Clear();
    mCallbacks[event].AddLuaCallback(functionName);
}

void DialogUI::SetDlgTestCallback(const String& functionName)
{
    if (mTestCallbackRef != 0)
        ScriptManager::UnrefRegistry(mTestCallbackRef);
    mTestCallbackRef = ScriptManager::RefGlobalFunction(functionName.c_str());
}

bool DialogUI::CallTestCallback(const String& a, const String& b)
{
    if (mTestCallbackRef == 0)
        return false;
    ScriptManager::CallRefWithStrings(mTestCallbackRef, a.c_str(), b.c_str());
    return true;
}

TimedText* DialogUI::AddTimedText(int32_t dialogInstanceID, const TimedTextLines* lines)
{
    auto* timedText = new TimedText(dialogInstanceID, lines);
    if (timedText == nullptr)
        return nullptr;
    mTimedTexts.push_back(timedText);
    return timedText;
}

TimedText* DialogUI::FindTimedText(int32_t dialogInstanceID) const
{
    for (TimedText* timedText : mTimedTexts)
        if (timedText->GetDialogInstanceID() == dialogInstanceID)
            return timedText;
    return nullptr;
}

void DialogUI::ClearTimedTexts()
{
    // Taken off the list first: a timed text going away may look at the list.
    std::vector<TimedText*> listed;
    listed.swap(mTimedTexts);
    for (TimedText* timedText : listed)
        delete timedText;
}

void DialogUI::Update()
{
    std::vector<TimedText*> finished;
    auto firstFinished = std::stable_partition(mTimedTexts.begin(), mTimedTexts.end(),
                                               [](const TimedText* timedText) { return !timedText->IsFinished(); });
    finished.assign(firstFinished, mTimedTexts.end());
    mTimedTexts.erase(firstFinished, mTimedTexts.end());
    for (TimedText* timedText : finished)
        delete timedText;
}

void FireNewChoiceCallbacks(int32_t dialogInstanceID)
{
    DialogUI::Get().FireNewChoiceCallbacks(dialogInstanceID);
}

bool SetScriptCallbackRef(const String& functionName, int32_t& ref, const String& context)
{
    if (ref != 0)
        ScriptManager::UnrefRegistry(ref);
    ref = ScriptManager::RefGlobalFunction(functionName.c_str());
    if (ref == 0)
        EngineLog(LogLevel::Ordinary, nullptr, "non-existant lua function passed to %s\n", context.c_str());
    return ref != 0;
}

bool CallScriptCallbackRef(int32_t ref, int32_t value)
{
    if (ref == 0)
        return false;
    ScriptManager::CallRefWithString(ref, String(value).c_str());
    return true;
}

bool RegisterDialogUIModules(const Ptr<ResourceConcreteLocation>& location)
{
    if (!location)
        return false;
    PropertySet module;
    AddDialogChoiceParent(module, ModuleId::Selectable);
    AddDialogChoiceParent(module, ModuleId::Text);
    module.SetKeyValue(Symbol("Game Selectable"), true);
    module.SetKeyValue(Symbol("Text Font"), Handle<Font>::HandleFromName(Symbol(kDialogChoiceFont)));
    module.SetKeyValue(Symbol("Text String"), String(kDialogChoiceText));
    return WritePropertySetToLocation(location, String(kDialogChoiceModuleFile), module);
}
