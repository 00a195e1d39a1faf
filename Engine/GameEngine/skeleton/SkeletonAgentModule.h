#pragma once

// The skeleton agent module: an agent whose properties list "module_skeleton.prop" among their
// parents gets a SkeletonInstance of the skeleton its key "Skeleton File" names, made while its
// modules are set up. Its start also answers the scene functions' joint lookups (an agent's joint
// node by name, or an extra node) and routes the animation manager's skeleton values; its stop
// takes both away.

class Agent;

// Makes the agent's instance: nothing without the module, a "Skeleton File" handle, or a skeleton
// that loads; the skeleton's rest data is computed first.
void SetupSkeletonModule(Agent* pAgent);

bool StartSkeletons();
void StopSkeletons();
