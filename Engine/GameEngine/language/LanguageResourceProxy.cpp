#include "language/LanguageResourceProxy.h"

#include "language/LanguageDatabase.h"
#include "language/LanguageResource.h"

namespace
{
LanguageDatabase* LoadedCurrentDatabase()
{
    Handle<LanguageDatabase> current = GetCurrentLanguageDatabase();
    return current.IsEmpty() ? nullptr : current.GetObject();
}
} // namespace

LanguageResourceProxy::LanguageResourceProxy(const LanguageResourceProxy& other) : mLangID(other.mLangID)
{
    CopyCache(other);
}

LanguageResourceProxy& LanguageResourceProxy::operator=(const LanguageResourceProxy& other)
{
    if (this != &other)
    {
        mLangID = other.mLangID;
        CopyCache(other);
    }
    return *this;
}

void LanguageResourceProxy::CopyCache(const LanguageResourceProxy& other)
{
    mCachedPrefix = other.mCachedPrefix;
    mCachedText = other.mCachedText;
    mbCachedShared = other.mbCachedShared;
    mbCachedAllowSharing = other.mbCachedAllowSharing;
    mbCachedNoAnim = other.mbCachedNoAnim;
    mCachedFlags = other.mCachedFlags;
    mhCachedAnimation = other.mhCachedAnimation;
    mhCachedVoiceData = other.mhCachedVoiceData;
}

void LanguageResourceProxy::CopyLine(const LanguageResource& line)
{
    mCachedPrefix = line.mPrefix;
    mCachedText = line.mText;
    mbCachedShared = line.mShared;
    mbCachedAllowSharing = line.mAllowSharing;
    mbCachedNoAnim = line.mbNoAnim;
    mCachedFlags = line.mFlags;
    mhCachedAnimation = line.mhAnimation;
    mhCachedVoiceData = line.mhVoiceData;
}

void LanguageResourceProxy::ClearCache()
{
    mCachedPrefix.clear();
    mCachedText.clear();
    mbCachedShared = false;
    mbCachedAllowSharing = false;
    mbCachedNoAnim = false;
    mCachedFlags = Flags();
    mhCachedAnimation.Clear();
    mhCachedVoiceData.Clear();
}

const String& LanguageResourceProxy::GetPrefix(bool refresh)
{
    if (refresh)
        Refresh();
    return mCachedPrefix;
}

const String& LanguageResourceProxy::GetText(bool refresh)
{
    if (refresh)
        Refresh();
    return mCachedText;
}

bool LanguageResourceProxy::GetShared()
{
    Refresh();
    return mbCachedShared;
}

void LanguageResourceProxy::Refresh()
{
    LanguageDatabase* db = LoadedCurrentDatabase();
    if (db == nullptr)
        return;
    if (const LanguageResource* line = db->GetLanguageResource(mLangID))
        CopyLine(*line);
    else
        ClearCache();
}

void LanguageResourceProxy::RefreshAfterLoad()
{
    LanguageDatabase* db = LoadedCurrentDatabase();
    if (const LanguageResource* line = db != nullptr ? db->GetLanguageResource(mLangID) : nullptr)
        CopyLine(*line);
}

LanguageResource* LanguageResourceProxy::GetResource() const
{
    LanguageDatabase* db = LoadedCurrentDatabase();
    return db != nullptr ? db->GetLanguageResource(mLangID) : nullptr;
}

void LanguageResourceProxy::MakeLocal()
{
    if (GetResource() == nullptr)
        return;
    Refresh();
    mLangID = kNoLine;
    mProxyFlags |= kFlag_Local;
}
