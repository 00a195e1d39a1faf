// What an element asks beyond its own fields: its owner's record in the object cache, the chore it
// plays in the background, whether the branch it depends on offers something, the texts of the
// current language database, and the random gaps of line timing.

#include "core/math/RandomGenerator.h"
#include "dialog/DialogResource.h"
#include "language/LanguageDatabase.h"
#include "language/LanguageResource.h"
#include "resources/ObjCacheMgr.h"
#include "script/host/ScriptManagerState.h"

Handle<DialogResource> DialogBase::GetResourceHandle() const
{
    ObjCacheMgr* cache = ObjCacheMgr::Get();
    if (cache == nullptr || mpResource == nullptr || mpResource->mResourceName.empty())
        return Handle<DialogResource>();
    HandleBase found = cache->Find(ResourceAddress(Symbol(mpResource->mResourceName)));
    if (found.IsEmpty() || found.GetTypeDescription() != ::GetMetaClassDescription<DialogResource>())
        return Handle<DialogResource>();
    return Handle<DialogResource>(found.GetHandleObjectInfo());
}

Handle<Chore> DialogBase::GetBackgroundChore(bool inherit) const
{
    if (!mhBackgroundChore.IsEmpty())
    {
        // Stamps the record and loads the chore on demand.
        if (mhBackgroundChore.GetObject() != nullptr)
            return mhBackgroundChore;
        return Handle<Chore>();
    }
    if (inherit && mpResource != nullptr && mParentUID != 0)
        if (const DialogBase* parent = FindParent())
            return parent->GetBackgroundChore(false);
    return Handle<Chore>();
}

bool DialogBase::IsDependentVisBranchSatisfied() const
{
    if (mDependentVisBranch.empty())
        return true;
    // The owner as the object cache holds it, else the owner itself.
    Handle<DialogResource> handle = GetResourceHandle();
    const DialogResource* resource = handle.GetObject() != nullptr ? handle.GetObject() : mpResource;
    if (resource == nullptr)
        return false;
    for (const auto& entry : resource->mResBranches)
    {
        DialogBranch* branch = entry.second.Get();
        if (branch == nullptr || !branch->mName.EqualsNoCase(mDependentVisBranch))
            continue;
        for (int32_t i = 0; i < branch->mItems.mSize; ++i)
        {
            DialogItem* item = branch->GetItem(i);
            if (item != nullptr && item->IsVisible() && !item->mbFallbackModeOn)
                return true;
        }
        return false;
    }
    return false;
}

int32_t DialogBase::SetLanguageResourceText(int32_t id, const String& text)
{
    Handle<LanguageDatabase> database = GetCurrentLanguageDatabase();
    LanguageDatabase* loaded = database.GetObject();
    if (loaded == nullptr)
        return -1;
    LanguageResource* line = loaded->GetLanguageResource(id);
    if (line == nullptr)
        return 0;
    line->SetText(text);
    return text.empty() ? -1 : id;
}

String DialogBase::GetLanguageResourceText(int32_t id)
{
    Handle<LanguageDatabase> database = GetCurrentLanguageDatabase();
    LanguageDatabase* loaded = database.GetObject();
    if (loaded == nullptr)
        return String();
    LanguageResource* line = loaded->GetLanguageResource(id);
    return line != nullptr ? line->mText : String();
}

float RandomRange(float min, float max, RandomGenerator* pGenerator)
{
    RandomGenerator& generator = pGenerator != nullptr ? *pGenerator : GetScriptRandomGenerator();
    const float r = static_cast<float>(generator.Next());
    return min + r * 2.3283064365386963e-10f * (max - min);
}
