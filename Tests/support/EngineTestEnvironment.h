#pragma once

// The environment of a test program: it starts the engine up to the program's layer through the
// start-up table before the first test, on the thread that runs the tests (which thereby becomes
// the engine's main thread), and shuts it down after the last. Each program adds it once, in its
// <Name>TestEnvironment.cpp:
//
//   ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToStreams>);

#include <gtest/gtest.h>

#include "core/StartUp.h"

template <bool (*StartUpToLayer)()>
class EngineTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(StartUpToLayer()); }
    void TearDown() override { ShutDownEngine(); }
};
