#include "skeleton/SkeletonStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{
::testing::Environment* const gSkeletonEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToSkeleton>);
} // namespace
