#pragma once

// The object functions of a polymorphic class C whose cast to the concrete object asks the view V
// (a base of C that answers GetMetaClassDescription and GetObjectPointer) of the object the pointer
// names: the description first, then the whole object's address.

#include "meta/MetaDescriptionTables.h"

template <class C, class V>
struct CastThroughViewObjectFunctions
{
    static void CastToConcrete(void** ppObj, MetaClassDescription** ppDescription)
    {
        if (ppObj == nullptr || *ppObj == nullptr)
            return;
        V* view = static_cast<V*>(static_cast<C*>(*ppObj));
        if (ppDescription != nullptr)
            *ppDescription = view->GetMetaClassDescription();
        *ppObj = view->GetObjectPointer();
    }
    static constexpr MetaObjectFunctions Make()
    {
        MetaObjectFunctions functions = MetaDetail::ObjectFunctionsOf<C>::kTable;
        functions.mpCastToConcreteObject = &CastToConcrete;
        return functions;
    }
    static constexpr MetaObjectFunctions kTable = Make();
};
