#pragma once

// The default property files the subsystems write for a project: the agent modules' files and the
// project-wide settings files, each written by its owner, gathered in one table in writing order.

#include <cstddef>

#include "core/object/Ptr.h"

class ResourceConcreteLocation;

struct DefaultFileWriterRow
{
    const char* mpFileName;
    bool (*mWrite)(const Ptr<ResourceConcreteLocation>& location);
};

const DefaultFileWriterRow* GetDefaultFileWriterRows(size_t& count);

// Runs every writer into the location (each merges into a file already there). False when any
// could not write; the others are written all the same.
bool WriteModuleDefaultFiles(const Ptr<ResourceConcreteLocation>& location);
