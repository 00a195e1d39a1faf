#pragma once

// What the preferences ask of subsystems that are not theirs: the platform's folders (user,
// temporary and disk cache; the platform object answers the machine texts and the system language
// itself) and cloud sync, localisation and dialogs (told of their keys' values), the game window
// and render device (told of the window keys) and the bottom scene's own agent (the scene audio
// keys), grouped by the subsystem that fills them. Each owner fills its group when it starts; an
// empty slot does nothing and answers the empty result, so the preferences work before those
// subsystems exist. Main thread only.

#include "core/math/Vector2.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"

class ResourceConcreteLocation;

// Filled by the platform (app/shell/EnginePlatformSteps.cpp, answered by Platform_PC).
struct EnginePrefsPlatformHooks
{
    // The concrete location of a folder for the project ("<User>/", "<Temp>/", "<DiskCache>/") when
    // the user and temporary folders are mounted (EnginePrefs); empty: null, no folder mounted.
    Ptr<ResourceConcreteLocation> (*createUserLocation)(const String& projectName) = nullptr;
    Ptr<ResourceConcreteLocation> (*getTempFolder)(const String& projectName) = nullptr;
    Ptr<ResourceConcreteLocation> (*getDiskCacheLocation)(const String& projectName) = nullptr;
    // Whether the user location is one that only appears when first written, no cloud sync then
    // (EnginePrefs, mounting the user folder); empty: false.
    bool (*isLazyLocation)(ResourceConcreteLocation* pLocation) = nullptr;
    // After the user folder is mounted on a location that is not lazy (EnginePrefs); empty: nothing.
    void (*startCloudSync)() = nullptr;
    // The primary screen in pixels, for the window size keys (EnginePrefs); empty: zero.
    Vector2 (*getPrimaryScreenSize)() = nullptr;
};

// Filled by localisation.
struct EnginePrefsLanguageHooks
{
    // Told of the language keys' values (EnginePrefsTable, EnginePrefs); empty: nothing.
    void (*setLanguageDatabase)(const String& name) = nullptr;
    void (*setCurLanguage)(const String& language) = nullptr;
    void (*repointLanguageDatabases)(const String& language) = nullptr;
    void (*applyPlatformLanguage)(const String& language) = nullptr;
};

// Filled by the dialogs.
struct EnginePrefsDialogHooks
{
    // Told of the dialog keys' values (EnginePrefsTable); empty: nothing.
    void (*enableDlgSystem)(bool enable) = nullptr;
    void (*setDlgDebugging)(bool enable) = nullptr;
    void (*setChoicePresentation)(const Handle<PropertySet>& properties) = nullptr;
    // After the project's properties join the preferences (EnginePrefs); empty: nothing.
    void (*registerStyleGuidePreviewCallbacks)() = nullptr;
};

// Filled by the game window and the render device.
struct EnginePrefsWindowHooks
{
    // Told of the window keys' values (EnginePrefsTable); empty: nothing.
    void (*applyWindowed)(bool windowed) = nullptr;
    void (*applyWindowSize)(const Vector2& size) = nullptr;
    void (*applyFullscreenSize)(const Vector2& size) = nullptr;
    // When the preferences ask for full screen (EnginePrefs); empty: nothing.
    void (*ensureRenderDevice)() = nullptr;
};

struct EnginePrefsHooks
{
    EnginePrefsPlatformHooks platform;
    EnginePrefsLanguageHooks language;
    EnginePrefsDialogHooks dialogs;
    EnginePrefsWindowHooks window;
};

// The one set of slots.
EnginePrefsHooks& GetEnginePrefsHooks();
