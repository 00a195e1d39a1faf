#pragma once

// The container descriptions of the dialog data, compiled once in dlg/DlgRegistration.cpp (see
// dlg/DlgContainerList.inl).

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "containers/Set.h"
#include "dlg/DlgChild.h"
#include "dlg/DlgChoiceInstance.h"
#include "dlg/DlgContentNodes.h"
#include "dlg/DlgElemInstanceData.h"
#include "dlg/DlgFolder.h"
#include "dlg/DlgLine.h"
#include "dlg/DlgNodeInstanceConditional.h"
#include "dlg/DlgNodeInstanceParallel.h"
#include "dlg/DlgObjectPropsMap.h"

#define CONTAINER_LIST "dlg/DlgContainerList.inl"
#include "streams/ContainerListDeclarations.inl"
