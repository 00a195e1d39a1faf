#include "scene/SceneStartUp.h"
#include "support/EngineTestEnvironment.h"

namespace
{

::testing::Environment* const gSceneEnvironment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment<&StartUpToScene>);

} // namespace
