#pragma once

// A delegate that stores the value it is called with into a key of a set (the key is created
// locally when missing, even when a parent defines it). It holds the set weakly: once the set is
// gone the delegate does nothing.

#include "core/object/FunctionBase.h"
#include "core/object/WeakPtr.h"
#include "core/text/Symbol.h"

class PropertySet;

class PropertyKeyFunction final : public FunctionBase
{
public:
    // A new delegate from the general heap (null when out of memory).
    static PropertyKeyFunction* Create(PropertySet* pSet, Symbol key);

    PropertyKeyFunction(PropertySet* pSet, Symbol key);

    bool Equals(const FunctionBase* pOther) const override;
    void Call(const void* pArg, MetaClassDescription* pArgDescription) override;

    PropertySet* GetSet() const { return mpSet.Get(); }
    Symbol GetKey() const { return mKey; }

private:
    WeakPtr<PropertySet> mpSet;
    Symbol mKey;
};
