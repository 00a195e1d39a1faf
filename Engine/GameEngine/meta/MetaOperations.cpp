#include "meta/MetaOperations.h"

#include "meta/MetaClassDescription.h"

int32_t MetaOperation_ToString_Default(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Fail;
}
