#include "properties/PropertyKeyFunction.h"

#include <new>

#include "properties/PropertySet.h"

PropertyKeyFunction* PropertyKeyFunction::Create(PropertySet* pSet, Symbol key)
{
    return new (std::nothrow) PropertyKeyFunction(pSet, key);
}

PropertyKeyFunction::PropertyKeyFunction(PropertySet* pSet, Symbol key) : mpSet(pSet), mKey(key) {}

bool PropertyKeyFunction::Equals(const FunctionBase* pOther) const
{
    const auto* other = dynamic_cast<const PropertyKeyFunction*>(pOther);
    return other != nullptr && other->mpSet.Get() == mpSet.Get() && other->mKey == mKey;
}

void PropertyKeyFunction::Call(const void* pArg, MetaClassDescription* pArgDescription)
{
    PropertySet* set = mpSet.Get();
    if (set == nullptr || pArgDescription == nullptr)
        return;
    set->SetKeyValueIfAbsent(mKey, pArg, pArgDescription, true);
}
