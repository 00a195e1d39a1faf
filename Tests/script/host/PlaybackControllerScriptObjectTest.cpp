// A script-locked controller and its script object: the script host releases the object through
// the playback layer's hook, and the unlock that follows ends only the controllers that would play
// on.

#include "../../playback/PlaybackControllerTestSupport.h"

#include "meta/MetaClassDescription.h"
#include "script/host/ScriptObject.h"

namespace
{
using PC = PlaybackController;
} // namespace

TEST_F(PlaybackControllerTest, ReleasingTheScriptObjectEndsOnlyControllersThatWouldPlayOn)
{
    const struct
    {
        uint32_t flags;
        bool paused;
        bool completed;
    } cases[] = {
        {PC::eController_Looping, false, true},
        {0, false, false},
        {0, true, true},
        {PC::eController_Looping | PC::eController_Drift, false, false},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << k.flags << " paused " << k.paused);
        PC* c = Make(5.0f, k.flags);
        k.paused ? c->Pause() : c->Play();
        Ptr<ScriptObject> object = CreateScriptObject(c, GetMetaClassDescription<PC>());
        ASSERT_TRUE(object);
        EXPECT_TRUE(c->mFlags.Test(PC::eController_ScriptLocked));
        object->Bind(nullptr, nullptr);
        ScriptObject* unbound = object.Get();
        object = nullptr;
        DeleteScriptObject(unbound);
        EXPECT_FALSE(c->mFlags.Test(PC::eController_ScriptLocked));
        EXPECT_EQ(c->IsCompleted(), k.completed);
    }
}

TEST_F(PlaybackControllerTest, AnUnheldScriptLockedControllerIsEndedWholeAndKeptWhenItIsHeldAgain)
{
    PC* c = PC::New();
    c->mLength = 5.0f;
    c->mFlags.Set(PC::eController_Looping);
    c->Play();
    Ptr<ScriptObject> object = CreateScriptObject(c, GetMetaClassDescription<PC>());
    ASSERT_TRUE(object);
    object = nullptr;
    Ptr<PC> rescued;
    float lengthSeen = 0.0f;
    OnRing(c->GetStoppedCallbacks(), [&](PC* firing) {
        lengthSeen = firing->mLength; // still whole
        rescued = firing;
    });
    const int before = PC::CountControllers();
    PC::FlushDeleted();
    EXPECT_EQ(lengthSeen, 5.0f);
    EXPECT_EQ(PC::CountControllers(), before);
    EXPECT_TRUE(c->IsCompleted());
    EXPECT_EQ(FindScriptObject(c).Get(), nullptr);
    rescued = nullptr;
    PC::FlushDeleted();
    EXPECT_EQ(PC::CountControllers(), before - 1);
}
