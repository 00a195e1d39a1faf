#include "chore/StyleGuideMapper.h"

#include <cstddef>

#include "chore/ActingContainers.h"
#include "meta/MetaDescriptionTables.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"

Handle<StyleGuide> GetStyleGuideOverride(const Handle<StyleGuide>& hGuide)
{
    PropertySet* prefs = LoadedGlobalPrefs();
    const String* mapName = prefs != nullptr ? prefs->GetKeyValue<String>(Symbol(kStyleGuideOverrideMapKey)) : nullptr;
    if (mapName == nullptr)
        return Handle<StyleGuide>();
    const Handle<StyleGuideMapper> hMap{ResourceAddress(*mapName)};
    if (HandleObjectInfo* record = hMap.GetHandleObjectInfo())
        record->EnsureLoaded();
    const StyleGuideMapper* map = hMap.IsEmpty() ? nullptr : hMap.GetObject();
    if (map == nullptr)
        return Handle<StyleGuide>();
    const auto found = map->mStyleGuideMap.find(hGuide);
    return found != map->mStyleGuideMap.end() ? found->second : Handle<StyleGuide>();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace
{
void DescribeStyleGuideMapper(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[1];
    BeginDescription<StyleGuideMapper>(d, "StyleGuideMapper");
    d->mpExt = "sgm";
    AddMemberRows(
        d, sMembers,
        {{"mStyleGuideMap", offsetof(StyleGuideMapper, mStyleGuideMap),
          &GetMetaClassDescription<Map<Handle<StyleGuide>, Handle<StyleGuide>, std::less<Handle<StyleGuide>>>>}});
}
} // namespace

META_DESCRIPTION_GETTER(StyleGuideMapper, &DescribeStyleGuideMapper)

#pragma GCC diagnostic pop
