#include "sound/SoundDescriptionSupport.h"

#include "meta/MetaClassDescription.h"

int32_t SoundOperationSucceeds(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}
