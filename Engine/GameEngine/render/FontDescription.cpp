// The font stand-in's description: name, extension and flag only.

#include "meta/MetaDescriptionTables.h"
#include "render/Font.h"

namespace
{

void DescribeFontStandIn(MetaClassDescription* d)
{
    BeginDescription(d, "Font", MetaClassDescription::eFlag_RenderResource, static_cast<int32_t>(sizeof(Font)),
                     nullptr);
    d->mpExt = "font";
}

} // namespace

META_DESCRIPTION_GETTER(Font, &DescribeFontStandIn)
