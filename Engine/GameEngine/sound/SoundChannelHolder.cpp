#include "sound/SoundChannelHolder.h"

#include "meta/MetaDescriptionTables.h"
#include "sound/SoundSystem.h"

SoundChannelHolder::~SoundChannelHolder()
{
    if (SoundSystem::IsInitialized())
        SoundSystem::StopWithCoda(SoundSystem::Get(), mId);
}

namespace
{
void DescribeSoundChannelHolder(MetaClassDescription* d)
{
    BeginDescription<SoundChannelHolder>(d, MetaTypeNameOf(MetaTypeTag<SoundChannelHolder>()),
                                         MetaClassDescription::eFlag_NotSerialised);
}
} // namespace

META_DESCRIPTION_GETTER(SoundChannelHolder, &DescribeSoundChannelHolder)
