#pragma once

// The platform data: engine-wide save-game texts and settings read from "platform.prop". Values
// keep their defaults until the file gives a value of the right type.

#include "core/text/String.h"
#include "core/thread/VHPlatform.h"
#include "render/QXTexture.h"
#include "resources/Handle.h"

#include <cstdint>

class PropertySet;

struct PlatformData
{
    static constexpr int32_t kDefaultSaveGameSize = 67108864; // 64 MiB

    // One entry per system language index.
    String titles[VHPlatform::kLanguageCount];
    String subtitles[VHPlatform::kLanguageCount];
    String descriptions[VHPlatform::kLanguageCount];
    String saveGameFile = "VHG";
    String saveGameIcon = "icon.png";
    int32_t saveGameSize = kDefaultSaveGameSize;
    bool requireSignIn = false;
    // "Reset Texture": held from the file's reading until the platform lets go of its resources.
    Handle<QXTexture> resetTexture;

    PlatformData() { titles[0] = "Varnholt Games"; }

    // What the platform object's construction sets: file name, size, sign-in flag, first title.
    void SetConstructionDefaults();
    // What the platform's destruction clears: the file name and every per-language text.
    void ClearTexts();
    // Takes the values the set (or its parents) holds with the expected types.
    void ReadFrom(PropertySet& set);

    // The keys of the per-language texts: the base key, extended for index > 0 by " " and the
    // language's code name ("Save Game Title french").
    static String LanguageKey(const char* baseKey, int32_t index);
};

namespace Platform
{

PlatformData& GetPlatformData();

// The entries of the current system language when that language has a title, else of index 0.
const String& GetSaveGameTitle();
const String& GetSaveGameSubtitle();
const String& GetSaveGameDescription();
const String& GetSaveGameFileName();
const String& GetSaveGameIcon();
int32_t GetSaveGameSize();
bool GetRequireSignIn();
const Handle<QXTexture>& GetResetTexture();

} // namespace Platform
