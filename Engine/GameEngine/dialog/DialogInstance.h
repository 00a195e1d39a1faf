#pragma once

// The legacy dialogs' instance, of which only the id record exists so far: the record a line's
// controller carries under the name "dialog_instance" to tell which dialog instance speaks it
// (subtitles and timed text read it). The legacy dialogs bring the rest of the class.

#include <cstdint>

#include "meta/MetaFwd.h"

class DialogInstance
{
public:
    struct InstanceID
    {
        int32_t mID = -1;
    };
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<DialogInstance::InstanceID>)
{
    return "DialogInstance::InstanceID";
}
template <>
MetaClassDescription* GetMetaClassDescription<DialogInstance::InstanceID>();
