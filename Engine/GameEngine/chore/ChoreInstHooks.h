#pragma once

// What playing chores asks of walking, which sits above the chores: an agent whose chore moves it by
// an absolute-node track has its walk animator refresh when the chore starts playing. Filled by
// the movement layer when walking is built; empty, nothing is asked.

class Agent;

struct ChoreInstHooks
{
    void (*requestWalkRefresh)(Agent* agent) = nullptr;
};

ChoreInstHooks& GetChoreInstHooks();
