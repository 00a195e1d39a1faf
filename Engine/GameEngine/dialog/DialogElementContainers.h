#pragma once

// The container descriptions of the legacy dialog elements and run-time instances, compiled once in
// dialog/DialogElementRegistration.cpp (see dialog/DialogContainerList.inl).

#include "containers/DCArray.h"
#include "containers/Map.h"
#include "dialog/DialogBranchInstance.h"
#include "dialog/DialogDialogInstance.h"
#include "dialog/DialogInstance.h"
#include "dialog/DialogManager.h"
#include "dialog/DialogResource.h"

#define CONTAINER_LIST "dialog/DialogContainerList.inl"
#include "streams/ContainerListDeclarations.inl"
