#pragma once

// MetaToString: renders a value as text through its type's ToString operation, or through the
// default (which writes nothing) when the type has none. Maps name their entries this way.

#include <cstdint>

#include "meta/MetaClassDescription.h"

class String;

// pValue is an object of the type pDescription describes; out receives the text. Answers the
// operation's result (1 when the type rendered the value).
int32_t MetaToString(const void* pValue, MetaClassDescription* pDescription, String& out);

template <class T>
int32_t MetaToString(const T& value, String& out)
{
    return MetaToString(static_cast<const void*>(&value), GetMetaClassDescription<T>(), out);
}
