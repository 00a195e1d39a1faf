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

LanguageResourceProxy::LanguageResourceProxy(const LanguageResourceProxy& other)
    : mLangID(other.mLangID), mCache(other.mCache)
{
}

LanguageResourceProxy& LanguageResourceProxy::operator=(const LanguageResourceProxy& other)
{
    if (this != &other)
    {
        mLangID = other.mLangID;
        mCache = other.mCache;
    }
    return *this;
}

void LanguageResourceProxy::CopyLine(const LanguageResource& line)
{
    mCache.mPrefix = line.mPrefix;
    mCache.mText = line.mText;
    mCache.mbShared = line.mShared;
    mCache.mbAllowSharing = line.mAllowSharing;
    mCache.mbNoAnim = line.mbNoAnim;
    mCache.mFlags = line.mFlags;
    mCache.mhAnimation = line.mhAnimation;
    mCache.mhVoiceData = line.mhVoiceData;
}

const String& LanguageResourceProxy::GetPrefix(bool refresh)
{
    if (refresh)
        Refresh();
    return mCache.mPrefix;
}

const String& LanguageResourceProxy::GetText(bool refresh)
{
    if (refresh)
        Refresh();
    return mCache.mText;
}

bool LanguageResourceProxy::GetShared()
{
    Refresh();
    return mCache.mbShared;
}

void LanguageResourceProxy::Refresh()
{
    LanguageDatabase* db = LoadedCurrentDatabase();
    if (db == nullptr)
        return;
    if (const LanguageResource* line = db->GetLanguageResource(mLangID))
        CopyLine(*line);
    else
        mCache = Cache();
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
