#pragma once

// LanguageResourceProxy: how dialog data names a line of the older language database. It stores
// only the line id and keeps a copy of the line (prefix, text, sharing, handles, flags) taken from
// whichever database is current when it refreshes, so the same dialog data shows the language
// selected at the time. A proxy made local keeps its copy and forgets the id. Main thread only.

#include <cstdint>

#include "animation/Animation.h"
#include "core/object/Flags.h"
#include "core/text/String.h"
#include "meta/MetaFwd.h"
#include "resources/Handle.h"
#include "sound/SoundData.h"

class LanguageResource;

class LanguageResourceProxy
{
public:
    static constexpr int32_t kNoLine = -1;
    // Bit of the proxy flags: the proxy was made local.
    static constexpr uint32_t kFlag_Local = 0x2;

    LanguageResourceProxy() = default;
    // Copies the id and the cached line; the proxy flags start clear.
    LanguageResourceProxy(const LanguageResourceProxy& other);
    // Copies the id and the cached line; keeps this proxy's own flags.
    LanguageResourceProxy& operator=(const LanguageResourceProxy& other);

    const String& GetPrefix(bool refresh);
    const String& GetText(bool refresh);
    // Always refreshes first.
    bool GetShared();
    // Copies the line of the id from the current database; a missing line empties the copy, no
    // current database changes nothing.
    void Refresh();
    // The line of the id in the current database, or null.
    LanguageResource* GetResource() const;
    bool HasResource() const { return GetResource() != nullptr; }
    // With a line: refreshes, forgets the id and marks the proxy local. Without one: nothing.
    void MakeLocal();
    // After loading: copies the line when the current database has it, else keeps the copy.
    void RefreshAfterLoad();

    // The copy of the line.
    struct Cache
    {
        String mPrefix;
        String mText;
        bool mbShared = false;
        bool mbAllowSharing = false;
        bool mbNoAnim = false;
        Flags mFlags;
        Handle<Animation> mhAnimation;
        Handle<SoundData> mhVoiceData;
    };

    int32_t mLangID = kNoLine;
    // Not stored.
    uint32_t mProxyFlags = 0;
    Cache mCache;

private:
    void CopyLine(const LanguageResource& line);
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<LanguageResourceProxy>)
{
    return "LanguageResourceProxy";
}
template <>
MetaClassDescription* GetMetaClassDescription<LanguageResourceProxy>();
