#include "animation/AnimationStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gAnimationEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToAnimation>);

} // namespace
