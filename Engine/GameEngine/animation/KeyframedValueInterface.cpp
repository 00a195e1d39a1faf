#include "animation/KeyframedValueInterface.h"

#include "meta/MetaClassDescription.h"

MetaClassDescription* KeyframedValueInterface::GetMetaClassDescription() const
{
    return ::GetMetaClassDescription<KeyframedValueInterface>();
}
