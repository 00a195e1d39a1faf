#pragma once

// A system message: an engine-level notice with a few display settings that a platform layer may
// show over the game. Concrete kinds (none in the engine itself) say how it is drawn and taken
// away. The message owns every text stored in it: each is copied in and freed when replaced,
// cleared or destroyed. Main thread only.

#include "containers/Map.h"

#include <cstdint>

class SystemMessageBase
{
public:
    // The key of the default text.
    static constexpr int32_t kDefaultTextKey = 999999;

    SystemMessageBase() = default;
    SystemMessageBase(int32_t id, int32_t firstSetting, float secondSetting, int32_t thirdSetting);
    virtual ~SystemMessageBase();
    SystemMessageBase(const SystemMessageBase&) = delete;
    SystemMessageBase& operator=(const SystemMessageBase&) = delete;

    virtual void Show() = 0;
    virtual void Update() = 0;
    // Takes a shown message away; the collection calls it when another message replaces this one.
    virtual void Dismiss() = 0;
    virtual bool IsVisible() = 0;

    // The default text, or null.
    const char* GetDefaultText() const { return GetText(kDefaultTextKey); }
    // Stores a copy of the text (null clears it) as the default text, freeing the one before.
    void SetDefaultText(const char* text) { SetText(kDefaultTextKey, text); }
    void ClearDefaultText() { SetText(kDefaultTextKey, nullptr); }
    // The text under the key, or null.
    const char* GetText(int32_t key) const;
    // Stores a copy of the text (null clears it) under the key, freeing the one before. False, with
    // the old text kept, when the copy cannot be made.
    bool SetText(int32_t key, const char* text);

    int32_t mID = -1;
    int32_t mFirstSetting = 1;
    float mSecondSetting = 5.0f;
    int32_t mThirdSetting = 1;

private:
    Map<int32_t, char*> mTexts;
};
