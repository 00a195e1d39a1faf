#include "sound/SoundDescriptionSupport.h"

#include "meta/MetaOperations.h"

int32_t SoundOperationSucceeds(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}
