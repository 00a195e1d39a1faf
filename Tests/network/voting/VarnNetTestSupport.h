#pragma once

// The voting client's tests: a listener that records what it is told, and a pump that runs the
// client's Update as the frame loop would until a condition holds.

#include "network/voting/VarnNetCore.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

struct VarnNetRecordingListener final : IVarnNetListener
{
    struct StateChange
    {
        int32_t oldState;
        int32_t newState;
        int32_t reason;
    };
    void OnStateChange(int32_t oldState, int32_t newState, int32_t reason) override
    {
        states.push_back({oldState, newState, reason});
    }
    void OnWebClientConnect(IVarnNetWebClient* client) override { Note("connect", client); }
    void OnWebClientDisconnect(IVarnNetWebClient* client) override { Note("disconnect", client); }
    void OnWebClientFeedback(IVarnNetWebClient* client) override { Note("feedback", client); }
    void OnWebClientVote(IVarnNetWebClient* client) override { Note("vote", client); }
    void Note(const char* what, IVarnNetWebClient* client)
    {
        const String uuid = client->GetProperty("uuid");
        calls.push_back(std::string(what) + " " + uuid.c_str());
    }
    bool SawState(int32_t newState, int32_t reason) const
    {
        for (const StateChange& change : states)
            if (change.newState == newState && change.reason == reason)
                return true;
        return false;
    }

    std::vector<StateChange> states;
    std::vector<std::string> calls;
};

// Runs Update every few milliseconds until the condition holds; false after the time limit.
template <typename Condition>
bool PumpVarnNetUntil(IVarnNet& core, Condition condition, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
    {
        core.Update();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    core.Update();
    return condition();
}

inline std::string VarnNetQueued(CVarnNetCore& core)
{
    std::string all;
    for (const std::string& message : core.GetQueuedMessages())
        all += message;
    return all;
}
