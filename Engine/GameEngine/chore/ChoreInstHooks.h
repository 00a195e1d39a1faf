#pragma once

// What playing chores asks of walking, which sits above the chores: an agent whose chore moves it by
// an absolute-node track has its walk animator refresh when the chore starts playing, and a chore
// that resets the navigation cameras when it ends has every one snap at its next update. Filled by
// the movement layer; empty, nothing is asked (a reset then only keeps the next frame from being
// drawn).

class Agent;

struct ChoreInstHooks
{
    void (*requestWalkRefresh)(Agent* agent) = nullptr;
    // Filled by the navigation cameras: every one snaps next, and the next frame is not drawn.
    void (*resetNavCams)() = nullptr;
};

ChoreInstHooks& GetChoreInstHooks();
