#pragma once

// Cameras ordered by how far the agent carrying each is from a given agent.

class Agent;
class Camera;

// True when camera A's agent is strictly nearer to the agent than camera B's. A camera without an
// agent (or a missing camera) counts as farthest.
bool CompareCamerasByDistance(Agent* pAgent, Camera* pA, Camera* pB);
// Nearest first; cameras at equal distances come out in no particular order.
void SortCamerasByDistance(Camera** begin, Camera** end, Agent* pAgent);
