#pragma once

// Module property sets for tests: points the engine's module handles at their records and gives
// the modules a test needs a set held in memory by their record (no module file is read), so that
// agent property sets can take them as parents by handle, as agents made from game data do. The
// fixture clears the handles and frees the sets it made when the test ends.

#include <vector>

#include <gtest/gtest.h>

#include "properties/ModulePropertyFiles.h"
#include "properties/PropertySet.h"
#include "resources/HandleObjectInfo.h"

class ModulePropertySetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PointModulePropertyHandles());
        ASSERT_TRUE(PointAnimGroupPropertiesHandle());
    }

    void TearDown() override
    {
        for (ModuleId id : mInstalled)
        {
            HandleObjectInfo* record = GetModulePropertyHandle(id).GetHandleObjectInfo();
            if (record == nullptr)
                continue;
            void* set = record->GetObject();
            record->SetObject(nullptr);
            GetMetaClassDescription<PropertySet>()->Delete(set);
        }
        mInstalled.clear();
        ClearModulePropertyHandles();
    }

    // The module's set, made in memory and held by its record on first request.
    PropertySet* ModuleSet(ModuleId id)
    {
        HandleObjectInfo* record = GetModulePropertyHandle(id).GetHandleObjectInfo();
        if (record == nullptr)
            return nullptr;
        if (record->GetObject() == nullptr)
        {
            record->SetObject(GetMetaClassDescription<PropertySet>()->New());
            mInstalled.push_back(id);
        }
        return static_cast<PropertySet*>(record->GetObject());
    }

    // Makes the module's set a parent of `set`, through the module's handle.
    bool AddModule(PropertySet& set, ModuleId id)
    {
        return ModuleSet(id) != nullptr && set.AddParent(GetModulePropertyHandle(id), false, true, false, false);
    }

private:
    std::vector<ModuleId> mInstalled;
};
