#pragma once

// Shared by the input tests: a fixture that enables input, records what engine delegates of the
// mappings receive, and leaves the queue, the lists, the frame sources and the platform mapper as
// it found them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/input/InputMapper.h"
#include "app/input/PlatformInputMapper.h"
#include "core/object/FunctionBase.h"
#include "scene/Scene.h"
#include "scene/agent/Agent.h"
#include "script/host/ScriptManager.h"

namespace inputtest
{

// One delivery seen by a mapper's engine delegate.
struct Delivery
{
    std::string mapper;
    int32_t code;
    int32_t type;
    float x;
    float y;
    int32_t controller;
    Agent* agent;
};

inline std::vector<Delivery>& Deliveries()
{
    static std::vector<Delivery> deliveries;
    return deliveries;
}

// A mapper whose every mapping records into Deliveries() under its name.
class RecordingMapper : public InputMapper
{
public:
    explicit RecordingMapper(const char* name) { SetName(name); }

    int32_t Watch(int32_t code, int32_t type)
    {
        const int32_t index = AddEvent(code, type, String(), -1);
        AddMappingCallback(index,
                           NewMethodDelegate<RecordingMapper, const InputRawEvent&>(this, &RecordingMapper::Record));
        return index;
    }

    // Called after each recorded delivery (null: nothing).
    void (*mpAfter)(RecordingMapper& self, const InputRawEvent& event) = nullptr;

private:
    void Record(const InputRawEvent& event)
    {
        Deliveries().push_back(
            {GetName().c_str(), event.mKey, event.mType, event.mX, event.mY, event.mController, event.mAgent.Get()});
        if (mpAfter != nullptr)
            mpAfter(*this, event);
    }
};

class InputMapperFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Deliveries().clear();
        PlatformInputMapper::BuildPCMappings();
        InputMapper::SetInputEnabled(true);
        GetInputFrameSources() = InputFrameSources();
    }

    void TearDown() override
    {
        InputMapper::ShutdownAll();
        InputMapper::SetInputEnabled(false);
        GetInputFrameSources() = InputFrameSources();
        PlatformInputMapper::Destroy();
        mScene.reset();
        Deliveries().clear();
    }

    // An agent of the test's scene.
    Agent* MakeAgent(const char* name)
    {
        if (!mScene)
        {
            mScene = std::make_unique<Scene>();
            mScene->SetName("input_test_scene");
        }
        Scene::AgentInfo* info = mScene->AddAgentInfo(name, Handle<PropertySet>());
        return info != nullptr ? mScene->CreateAgentFromInfo(info, false) : nullptr;
    }

    static std::vector<std::string> DeliveredTo()
    {
        std::vector<std::string> names;
        for (const Delivery& delivery : Deliveries())
            names.push_back(delivery.mapper + ":" + std::to_string(delivery.code) + "/" +
                            std::to_string(delivery.type));
        return names;
    }

    std::unique_ptr<Scene> mScene;
};

// The first result of a chunk run on the booted script state, "" when it has none.
inline std::string InputScriptResult(const char* text)
{
    DCArray<String> results = ScriptManager::ExecuteForResults(text);
    return results.GetSize() > 0 ? std::string(results[0].c_str()) : std::string();
}

} // namespace inputtest
