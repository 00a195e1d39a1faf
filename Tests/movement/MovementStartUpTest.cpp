// A program started up to the walking layer has the layer's types registered whole, without a second
// registration: the mixed resource handles it describes carry their mixer operation. After a shutdown
// the layer starts again the same way.

#include <gtest/gtest.h>

#include "core/StartUp.h"
#include "meta/MetaClassDescription.h"
#include "movement/BlendGraph.h"
#include "movement/BlendGraphManager.h"
#include "movement/LocomotionDB.h"
#include "movement/MovementStartUp.h"
#include "resources/Handle.h"
#include "resources/HandleTypeSupport.h"

namespace
{
void ExpectMixedHandles()
{
    for (MetaClassDescription* d :
         {GetMetaClassDescription<Handle<BlendGraph>>(), GetMetaClassDescription<Handle<BlendGraphManager>>(),
          GetMetaClassDescription<Handle<LocomotionDB>>()})
        EXPECT_NE(d->GetOperation(eMetaOpId_CreateAnimMixer), nullptr) << d->GetName().c_str();
}

TEST(MovementStartUpTest, TheLayersMixedHandlesCarryTheirMixerOperation)
{
    ExpectMixedHandles();
}

TEST(MovementStartUpTest, TheLayerStartsAgainAfterAShutdown)
{
    ShutDownEngine();
    ASSERT_TRUE(StartUpToMovement());
    EXPECT_TRUE(GetEngineStartUp().IsStarted("footsteps"));
    ExpectMixedHandles();
}
} // namespace
