#pragma once

// The container descriptions that start-up builds, in their fixed order. A row whose element types
// belong to a subsystem that has not landed yet has no getter and names the subsystem it waits
// for; that subsystem fills in the getter when it lands.

#include <cstddef>

class MetaClassDescription;

struct ContainerRegistration
{
    const char* mpName;                      // the normalised type name
    MetaClassDescription* (*mpGetter)();     // null while the row waits for its owner
    const char* mpWaitsFor;                  // the subsystem that owns the element types, or null
};

// One table in two parts. The start-up rows, in registration order (a few types appear twice; the
// second call finds them built):
const ContainerRegistration* GetContainerRegistrationTable(size_t& count);
// The instantiations that the descriptions of render, scene, resource, language and dialog types
// use as members; each is built with the first description that needs it (or by its getter).
const ContainerRegistration* GetMemberContainerRegistrations(size_t& count);
