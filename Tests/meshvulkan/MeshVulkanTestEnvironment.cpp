#include "mesh/MeshStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gMeshVulkanEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToMesh>);
} // namespace
