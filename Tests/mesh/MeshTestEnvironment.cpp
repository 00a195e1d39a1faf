#include "mesh/MeshStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gMeshEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToMesh>);
} // namespace
