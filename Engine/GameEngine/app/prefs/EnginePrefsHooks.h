#pragma once

// What the preferences ask of subsystems that are not theirs: the platform's folders (user,
// temporary and disk cache; the platform object answers the machine texts and the system language
// itself), localisation
// and dialogs (told of their keys' values), the game window and render device (told of the window
// keys), the bottom scene's own agent (the scene audio keys) and cloud sync. The owners fill these
// slots when they start; an empty slot does nothing and answers the empty result, so the
// preferences work before those subsystems exist. Main thread only.

#include "core/math/Vector2.h"
#include "core/object/Ptr.h"
#include "core/text/String.h"
#include "properties/PropertySet.h"

class ResourceConcreteLocation;

struct EnginePrefsHooks
{
    // Platform: the concrete location of a folder for the project ("<User>/", "<Temp>/",
    // "<DiskCache>/"), null when there is none.
    Ptr<ResourceConcreteLocation> (*createUserLocation)(const String& projectName) = nullptr;
    Ptr<ResourceConcreteLocation> (*getTempFolder)(const String& projectName) = nullptr;
    Ptr<ResourceConcreteLocation> (*getDiskCacheLocation)(const String& projectName) = nullptr;
    // Whether the user location is one that only appears when first written (no cloud sync then).
    bool (*isLazyLocation)(ResourceConcreteLocation* pLocation) = nullptr;
    void (*startCloudSync)() = nullptr;
    // The primary screen in pixels.
    Vector2 (*getPrimaryScreenSize)() = nullptr;

    // Localisation and dialogs.
    void (*setLanguageDatabase)(const String& name) = nullptr;
    void (*setCurLanguage)(const String& language) = nullptr;
    void (*repointLanguageDatabases)(const String& language) = nullptr;
    void (*applyPlatformLanguage)(const String& language) = nullptr;
    void (*enableDlgSystem)(bool enable) = nullptr;
    void (*setDlgDebugging)(bool enable) = nullptr;
    void (*setChoicePresentation)(const Handle<PropertySet>& properties) = nullptr;
    void (*registerStyleGuidePreviewCallbacks)() = nullptr;

    // Game window and render device.
    void (*applyWindowed)(bool windowed) = nullptr;
    void (*applyWindowSize)(const Vector2& size) = nullptr;
    void (*applyFullscreenSize)(const Vector2& size) = nullptr;
    void (*ensureRenderDevice)() = nullptr;

    // The properties of the bottom scene's own agent, null without a scene.
    PropertySet* (*getBottomSceneAgentProperties)() = nullptr;
};

// The one set of slots.
EnginePrefsHooks& GetEnginePrefsHooks();
