#pragma once

// TaskOwner: the id of an authoring-tool production task, kept by the dialog and its folders and
// nodes. Stored, never interpreted by the game.

#include <cstdint>

#include "meta/MetaFwd.h"

class TaskOwner
{
public:
    TaskOwner() = default;
    TaskOwner(const TaskOwner&) = default;
    TaskOwner& operator=(const TaskOwner&) = default;
    virtual ~TaskOwner() = default;

    // A tool-side query that every dialog class answers with false.
    virtual bool IsTaskTracked() { return false; }
    virtual MetaClassDescription* GetMetaClassDescription();
    virtual void* GetObjectPointer() { return this; }

    uint32_t mTaskID = 0;
};

constexpr const char* MetaTypeNameOf(MetaTypeTag<TaskOwner>)
{
    return "TaskOwner";
}
template <>
MetaClassDescription* GetMetaClassDescription<TaskOwner>();
