#pragma once

// The property files the dialog system's group definitions point at, made in a project's location
// when the modules write their default files: the choice presentation set, one empty set per user
// group (every object, every node, every child, each node and child kind, folders), and the
// production groups with their default keys.

#include <cstddef>
#include <cstdint>

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

struct DlgGroupPropsFileRow
{
    const char* mpFileName;
    // The group category the file serves (recorded beside the name; the writer does not use it).
    int32_t mGroupCat;
    // The file whose set becomes the new set's parent; empty: none.
    const char* mpParentFileName;
};

const DlgGroupPropsFileRow* GetDlgUserGroupFileRows(size_t& count);
const DlgGroupPropsFileRow* GetDlgProductionGroupFileRows(size_t& count);

// Every file above: the presentation and production sets merged into files already there (saved
// only when they gained keys), the user group files created only when missing. False when any
// could not be written.
bool CreateDlgModulePropsFiles(const Ptr<ResourceConcreteLocation>& location);
