#pragma once

// Shared plumbing of the playback controller tests: a delegate that runs a test's lambda with the
// firing controller, a log of ring calls, and a fixture that ends and deletes every controller a
// test leaves behind (trees hold each other until a parent completes).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/object/FunctionBase.h"
#include "playback/PlaybackController.h"

class ControllerTestDelegate final : public FunctionBase
{
public:
    explicit ControllerTestDelegate(std::function<void(PlaybackController*)> body) : mBody(std::move(body)) {}

    bool Equals(const FunctionBase* pOther) const override { return pOther == this; }
    void Call(const void* pArg, MetaClassDescription*) override
    {
        PlaybackController* firing = pArg != nullptr ? *static_cast<PlaybackController* const*>(pArg) : nullptr;
        // The body may remove this delegate: run a copy.
        std::function<void(PlaybackController*)> body = mBody;
        body(firing);
    }

private:
    std::function<void(PlaybackController*)> mBody;
};

inline void OnRing(Callbacks& ring, std::function<void(PlaybackController*)> body)
{
    ring.AddCallback(new ControllerTestDelegate(std::move(body)));
}

class PlaybackControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        PlaybackController::KillAll();
        mBefore = PlaybackController::CountControllers();
    }

    void TearDown() override
    {
        AnimationMixerValueInfo::SetMarkMixerDirtyHook(nullptr);
        mHeld.clear();
        PlaybackController::KillAll();
        EXPECT_EQ(PlaybackController::CountControllers(), mBefore);
    }

    // A new controller that the test holds until it ends.
    PlaybackController* Make(float length = 0.0f, uint32_t flags = 0)
    {
        PlaybackController* controller = PlaybackController::New();
        controller->mLength = length;
        controller->mFlags.Set(flags);
        mHeld.emplace_back(controller);
        return controller;
    }

    // Logs every firing of the four rings as "<tag>:<ring>".
    void Record(PlaybackController* controller, const std::string& tag)
    {
        OnRing(controller->GetEndCallbacks(), [this, tag](PlaybackController*) { mLog.push_back(tag + ":end"); });
        OnRing(controller->GetStoppedCallbacks(),
               [this, tag](PlaybackController*) { mLog.push_back(tag + ":stopped"); });
        OnRing(controller->GetPlayStateCallbacks(),
               [this, tag](PlaybackController*) { mLog.push_back(tag + ":playstate"); });
        OnRing(controller->GetFadeDoneCallbacks(),
               [this, tag](PlaybackController*) { mLog.push_back(tag + ":fadedone"); });
    }

    std::vector<Ptr<PlaybackController>> mHeld;
    std::vector<std::string> mLog;
    int mBefore = 0;
};
