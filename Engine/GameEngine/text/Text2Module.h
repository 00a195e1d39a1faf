#pragma once

// The "Text2" agent module: its property file "module_text2.prop" (43 keys and their defaults),
// the set-up step that gives each agent inheriting it one RenderObject_Text2, and the scene's way
// to reach those objects when every layout must be made again. The text layer's start-up installs
// and removes the set-up step and the scene slot together.

#include "core/object/Ptr.h"
#include "properties/PropertySet.h"
#include "resources/Handle.h"

class Agent;
class RenderObject_Text2;
class ResourceConcreteLocation;

// Writes "module_text2.prop" with its 43 keys, in key order, merged into the location's file.
bool RegisterText2Module(const Ptr<ResourceConcreteLocation>& location);

namespace Text2Module
{
// For an agent inheriting the module's set (transitively) and holding no text object yet: a text
// object of the agent's scene attached to the agent, in its node objects under the empty name.
// Null otherwise.
RenderObject_Text2* SetupAgent(Agent* pAgent, const Handle<PropertySet>& moduleProps);
RenderObject_Text2* Find(Agent* pAgent);
} // namespace Text2Module

bool InstallText2Module();
void RemoveText2Module();
