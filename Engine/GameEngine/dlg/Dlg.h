#pragma once

// Stand-in for the dialog resource until dialogs are built: its described name, extension ("dlog")
// and class flag, so that handles and animated values can name dialogs. Its description has no
// members and no object functions, so no dialog is created or loaded yet; the full description
// comes with the dialog graphs.

#include "meta/MetaFwd.h"

class Dlg
{
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<Dlg>)
{
    return "Dlg";
}
template <>
MetaClassDescription* GetMetaClassDescription<Dlg>();
