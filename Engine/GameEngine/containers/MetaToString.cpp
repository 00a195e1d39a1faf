#include "containers/MetaToString.h"

#include "core/text/String.h"
#include "meta/MetaOperations.h"

int32_t MetaToString(const void* pValue, MetaClassDescription* pDescription, String& out)
{
    // Operations take a mutable object; ToString only reads it.
    void* object = const_cast<void*>(pValue);
    MetaOperation op = pDescription ? pDescription->GetOperation(eMetaOpId_ToString) : nullptr;
    if (!op)
        op = &MetaOperation_ToString_Default;
    return op(object, pDescription, nullptr, &out);
}
