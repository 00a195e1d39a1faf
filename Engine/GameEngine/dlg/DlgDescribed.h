#pragma once

// Declares the stored name (the class's own spelling) and the description getter of a dialog
// class: DLG_DESCRIBED(DlgNodeSequence::Element).

#include "meta/MetaFwd.h"

#define DLG_DESCRIBED(Type)                                 \
    constexpr const char* MetaTypeNameOf(MetaTypeTag<Type>) \
    {                                                       \
        return #Type;                                       \
    }                                                       \
    template <>                                             \
    MetaClassDescription* GetMetaClassDescription<Type>();
