#include "particles/ParticlesStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gParticlesEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToParticles>);
} // namespace
