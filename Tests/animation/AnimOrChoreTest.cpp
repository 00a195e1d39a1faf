// AnimOrChore: which clip answers when one, both or neither can be had, locking, setting from
// addresses, and its meta operations.

#include <gtest/gtest.h>

#include "animation/AnimOrChore.h"
#include "meta/MetaClassDescription.h"
#include "meta/MetaOperations.h"
#include "resources/HandleObjectInfo.h"
#include "resources/HandleTypeSupport.h"
#include "resources/ObjCacheMgr.h"
#include "support/ConsoleCapture.h"

namespace
{

// Clips that can be had: objects listed in the cache and owned by the test.
Animation gLoadedAnimation;
Chore gLoadedChore;

Handle<Animation> LoadedAnimation(const char* name, float length)
{
    gLoadedAnimation.mLength = length;
    HandleBase handle = ObjCacheMgr::Get()->RegisterEmbeddedObject(Symbol(name), &gLoadedAnimation,
                                                                   GetMetaClassDescription<Animation>());
    return Handle<Animation>(handle.GetHandleObjectInfo());
}

Handle<Chore> LoadedChore(const char* name, float length)
{
    gLoadedChore.mLength = length;
    HandleBase handle =
        ObjCacheMgr::Get()->RegisterEmbeddedObject(Symbol(name), &gLoadedChore, GetMetaClassDescription<Chore>());
    return Handle<Chore>(handle.GetHandleObjectInfo());
}

// A clip that is named but cannot be loaded: nothing exists under the name.
template <class T>
Handle<T> MissingClip(const char* name)
{
    return Handle<T>(ResourceAddress(Symbol(name)));
}

TEST(AnimOrChoreTest, EmptyValueIsAChoreThatCannotPlay)
{
    const AnimOrChore value;
    EXPECT_EQ(value.GetTypeDescription(), GetMetaClassDescription<Chore>());
    EXPECT_TRUE(value.GetName().IsEmpty());
    EXPECT_TRUE(value.GetResourceAddress().IsEmpty());
    EXPECT_EQ(value.GetLength(), 0.0f);
    EXPECT_EQ(value.GetObject(), nullptr);
    EXPECT_FALSE(value.HasObject());
    EXPECT_TRUE(value.IsChore());
    EXPECT_FALSE(value.CanLoad(1.0f));
    EXPECT_TRUE(value.GetHandle().IsNull());
}

TEST(AnimOrChoreTest, TheAnimationAnswersWhenItCanBeHad)
{
    AnimOrChore value;
    value.mhAnim = LoadedAnimation("answers-anim.anm", 2.5f);
    value.mhChore = LoadedChore("answers-chore.chore", 4.0f);
    EXPECT_EQ(value.GetLength(), 2.5f);
    EXPECT_EQ(value.GetTypeDescription(), GetMetaClassDescription<Animation>());
    EXPECT_EQ(value.GetObject(), &gLoadedAnimation);
    EXPECT_EQ(value.GetHandle().GetHandleObjectInfo(), value.mhAnim.GetHandleObjectInfo());
    EXPECT_TRUE(value.HasObject());
    EXPECT_FALSE(value.IsChore());
    EXPECT_TRUE(value.CanLoad(0.5f));
}

TEST(AnimOrChoreTest, TheChoreAnswersWhenTheAnimationCannotBeHadButNotForTheName)
{
    AnimOrChore value;
    value.mhAnim = MissingClip<Animation>("missing-anim.anm");
    value.mhChore = LoadedChore("fallback-chore.chore", 4.0f);
    EXPECT_EQ(value.GetLength(), 4.0f);
    EXPECT_EQ(value.GetTypeDescription(), GetMetaClassDescription<Chore>());
    EXPECT_EQ(value.GetObject(), &gLoadedChore);
    EXPECT_EQ(value.GetHandle().GetHandleObjectInfo(), value.mhChore.GetHandleObjectInfo());
    EXPECT_EQ(value.GetName(), Symbol("missing-anim.anm"));
    EXPECT_EQ(value.GetResourceAddress(), value.mhAnim.GetResourceAddress());
    EXPECT_FALSE(value.IsChore());
}

TEST(AnimOrChoreTest, AClipThatCannotLoadHasNoObjectAndNoLength)
{
    AnimOrChore value;
    value.mhChore = MissingClip<Chore>("missing.chore");
    EXPECT_TRUE(value.IsChore());
    EXPECT_FALSE(value.HasObject());
    EXPECT_EQ(value.GetLength(), 0.0f);
    EXPECT_EQ(value.GetName(), Symbol("missing.chore"));
}

TEST(AnimOrChoreTest, LockTwiceThenClearReleasesOneCountPerRecord)
{
    AnimOrChore value;
    value.mhAnim = LoadedAnimation("lock-anim.anm", 1.0f);
    value.mhChore = LoadedChore("lock-chore.chore", 1.0f);
    HandleObjectInfo* anim = value.mhAnim.GetHandleObjectInfo();
    HandleObjectInfo* chore = value.mhChore.GetHandleObjectInfo();
    const int32_t animBase = anim->GetLockCount();
    const int32_t choreBase = chore->GetLockCount();
    value.Lock();
    value.Lock();
    EXPECT_EQ(anim->GetLockCount(), animBase + 1);
    EXPECT_EQ(chore->GetLockCount(), choreBase + 1);
    {
        // A copy of a locked value holds locks of its own, and gives them back when it goes.
        const AnimOrChore copy(value);
        EXPECT_TRUE(copy.IsLocked());
        EXPECT_EQ(anim->GetLockCount(), animBase + 2);
        AnimOrChore assigned;
        assigned = value;
        EXPECT_EQ(chore->GetLockCount(), choreBase + 3);
    }
    EXPECT_EQ(anim->GetLockCount(), animBase + 1);
    value.Clear();
    EXPECT_EQ(anim->GetLockCount(), animBase);
    EXPECT_EQ(chore->GetLockCount(), choreBase);
    EXPECT_FALSE(value.IsLocked());
    EXPECT_TRUE(value.mhAnim.IsNull());
}

TEST(AnimOrChoreTest, SettersEmptyBothHandlesAndReleaseLocksFirst)
{
    AnimOrChore value;
    value.mhAnim = LoadedAnimation("setter-anim.anm", 1.0f);
    HandleObjectInfo* anim = value.mhAnim.GetHandleObjectInfo();
    const int32_t animBase = anim->GetLockCount();
    value.Lock();
    value.SetChore(LoadedChore("setter-chore.chore", 1.0f));
    EXPECT_EQ(anim->GetLockCount(), animBase);
    EXPECT_TRUE(value.mhAnim.IsNull());
    EXPECT_FALSE(value.mhChore.IsNull());
    value.SetAnimation(value.mhAnim); // its own (null) member
    EXPECT_TRUE(value.mhChore.IsNull());
}

TEST(AnimOrChoreTest, SetFromAddressStringPicksTheHandleByExtension)
{
    struct AddressCase
    {
        const char* mpText;
        bool mAnimation;
        bool mChore;
    };
    const AddressCase cases[] = {
        {"walk-cycle.anm", true, false}, {"greet.chore", false, true},   {"music.wav", false, false},
        {"settings.prop", false, false}, {"no-extension", false, false},
    };
    for (const AddressCase& c : cases)
    {
        AnimOrChore value;
        value.mhChore = LoadedChore("previous.chore", 1.0f);
        value.SetFromAddressString(ResourceAddressString(c.mpText));
        EXPECT_EQ(!value.mhAnim.IsEmpty(), c.mAnimation) << c.mpText;
        EXPECT_EQ(!value.mhChore.IsEmpty(), c.mChore) << c.mpText;
        if (c.mAnimation || c.mChore)
        {
            EXPECT_EQ(value.GetName(), Symbol(c.mpText));
        }
    }
}

TEST(AnimOrChoreTest, ConvertsFromEitherHandleType)
{
    MetaClassDescription* type = GetMetaClassDescription<AnimOrChore>();
    AnimOrChore value;
    Handle<Animation> anim = MissingClip<Animation>("convert.anm");
    MetaOperationConvertFrom fromAnim{&anim, GetMetaClassDescription<Handle<Animation>>()};
    EXPECT_EQ(PerformMetaOperation(&value, type, nullptr, eMetaOpId_ConvertFrom, nullptr, &fromAnim), eMetaOp_Succeed);
    EXPECT_EQ(value.mhAnim.GetHandleObjectInfo(), anim.GetHandleObjectInfo());

    Handle<Chore> chore = MissingClip<Chore>("convert.chore");
    MetaOperationConvertFrom fromChore{&chore, GetMetaClassDescription<Handle<Chore>>()};
    EXPECT_EQ(PerformMetaOperation(&value, type, nullptr, eMetaOpId_ConvertFrom, nullptr, &fromChore), eMetaOp_Succeed);
    EXPECT_TRUE(value.mhAnim.IsNull());
    EXPECT_EQ(value.mhChore.GetHandleObjectInfo(), chore.GetHandleObjectInfo());
}

TEST(AnimOrChoreTest, EquivalenceComparesAddressesAndNames)
{
    MetaClassDescription* type = GetMetaClassDescription<AnimOrChore>();
    AnimOrChore a, b, c;
    // Clips listed in the cache have addresses; named clips without a location have none.
    a.SetAnimation(LoadedAnimation("same.anm", 1.0f));
    b.SetAnimation(LoadedAnimation("same.anm", 1.0f));
    c.SetChore(LoadedChore("other.chore", 1.0f));
    MetaOperationEquivalence ab{false, &b};
    PerformMetaOperation(&a, type, nullptr, eMetaOpId_Equivalence, nullptr, &ab);
    EXPECT_TRUE(ab.mbEqual);
    MetaOperationEquivalence ac{true, &c};
    PerformMetaOperation(&a, type, nullptr, eMetaOpId_Equivalence, nullptr, &ac);
    EXPECT_FALSE(ac.mbEqual);

    // A clip without an address is told from the empty value, and equals itself, by its name.
    AnimOrChore unplaced, unplacedAgain, empty;
    unplaced.SetChore(MissingClip<Chore>("unplaced.chore"));
    unplacedAgain.SetChore(MissingClip<Chore>("unplaced.chore"));
    MetaOperationEquivalence toEmpty{true, &empty};
    PerformMetaOperation(&unplaced, type, nullptr, eMetaOpId_Equivalence, nullptr, &toEmpty);
    EXPECT_FALSE(toEmpty.mbEqual);
    MetaOperationEquivalence toSame{false, &unplacedAgain};
    PerformMetaOperation(&unplaced, type, nullptr, eMetaOpId_Equivalence, nullptr, &toSame);
    EXPECT_TRUE(toSame.mbEqual);
}

TEST(AnimOrChoreTest, FromStringParsesAnAddress)
{
    MetaClassDescription* type = GetMetaClassDescription<AnimOrChore>();
    AnimOrChore value;
    String text("from-text.chore");
    EXPECT_EQ(PerformMetaOperation(&value, type, nullptr, eMetaOpId_FromString, nullptr, &text), eMetaOp_Succeed);
    EXPECT_EQ(value.GetName(), Symbol("from-text.chore"));
    String absolute("/etc/passwd.anm");
    PerformMetaOperation(&value, type, nullptr, eMetaOpId_FromString, nullptr, &absolute);
    EXPECT_TRUE(value.GetName().IsEmpty());
}

TEST(AnimOrChoreTest, LoadReportsAClipThatFailsAndPreloadPicksTheClip)
{
    MetaClassDescription* type = GetMetaClassDescription<AnimOrChore>();
    AnimOrChore empty;
    EXPECT_EQ(PerformMetaOperation(&empty, type, nullptr, eMetaOpId_Load, nullptr, nullptr), eMetaOp_Succeed);
    MetaOperationPreloadReferences preload{0.5f};
    EXPECT_EQ(PerformMetaOperation(&empty, type, nullptr, eMetaOpId_PreloadReferences, nullptr, &preload), 0);

    AnimOrChore loaded;
    loaded.SetAnimation(LoadedAnimation("load-ok.anm", 1.0f));
    EXPECT_EQ(PerformMetaOperation(&loaded, type, nullptr, eMetaOpId_PreloadReferences, nullptr, &preload), 1);

    AnimOrChore missing;
    missing.SetChore(MissingClip<Chore>("load-missing.chore"));
    ConsoleCapture console;
    EXPECT_EQ(PerformMetaOperation(&missing, type, nullptr, eMetaOpId_Load, nullptr, nullptr), 0);
    bool reported = false;
    for (const ConsoleCapture::Line& line : console.Lines())
        reported = reported || line.text.find("Failed to load all dependant resources.") != std::string::npos;
    EXPECT_TRUE(reported);
}

} // namespace
