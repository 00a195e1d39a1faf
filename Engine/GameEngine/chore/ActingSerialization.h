#pragma once

// The meta stream operations of the acting owners: the override block every owner writes first,
// and the palettes' resources written after their members. Descriptions register them
// (chore/ActingDescriptions.cpp).

#include "meta/MetaFwd.h"

MetaOperationFn ActingOwnerSerialize;
MetaOperationFn ActingOwnerSerializeCompleteOp;
MetaOperationFn ActingPaletteSerialize;
MetaOperationFn ActingAccentPaletteSerialize;
MetaOperationFn ActingPaletteSerializeComplete;
MetaOperationFn ActingAccentPaletteSerializeComplete;
MetaOperationFn ActingResourceOwnerLoad;
