#include <memory>
#include <string>
#include <vector>

#include "PropertySetTestSupport.h"
#include "containers/DCArray.h"
#include "core/object/FunctionBase.h"
#include "properties/GlobalPrefs.h"

namespace
{
// Records the values it is called with; optionally stores into a key when called.
class Listener
{
public:
    void OnInt(int value)
    {
        mCalls.push_back(value);
        if (mpFeedbackSet != nullptr)
            mpFeedbackSet->SetKeyValue(mFeedbackKey, value + 1);
        if (mpRemoveSet != nullptr)
        {
            mRemoved = mpRemoveSet->RemoveKey(mFeedbackKey);
            mStillThereDuringCallback = mpRemoveSet->FindLocalKeyInfo(mFeedbackKey) != nullptr;
        }
    }

    void Bind(PropertySet& set, const char* key)
    {
        set.AddKeyCallback(Symbol(key), NewMethodDelegate<Listener, int>(this, &Listener::OnInt));
    }

    std::vector<int> mCalls;
    PropertySet* mpFeedbackSet = nullptr;
    PropertySet* mpRemoveSet = nullptr;
    Symbol mFeedbackKey;
    bool mRemoved = false;
    bool mStillThereDuringCallback = false;
};

class PropertySetCallbacks : public ::testing::Test
{
protected:
    void TearDown() override
    {
        PropertySet::ProcessModifiedSets();
        PropertySet::SetCallbacksForUnchangedKeys(false);
    }
};

TEST_F(PropertySetCallbacks, CallbacksRunAtTheNextPropagationOncePerChange)
{
    PropertySet set;
    Listener listener;
    listener.Bind(set, "k");
    set.SetKeyValue(Symbol("k"), 1);
    EXPECT_TRUE(listener.mCalls.empty());
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 1);
    set.SetKeyValue(Symbol("k"), 2);
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 1);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(listener.mCalls, std::vector<int>{2});
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 0);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(listener.mCalls.size(), 1u);
}

// A propagation with nothing queued returns at once; one after a queued set left the list (it was
// destroyed) still finds the sets queued before and after it.
TEST_F(PropertySetCallbacks, APropagationAfterAQueuedSetLeftStillRunsTheOthers)
{
    PropertySet before;
    Listener early;
    early.Bind(before, "k");
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 0);
    before.SetKeyValue(Symbol("k"), 1);
    {
        PropertySet leaving;
        Listener gone;
        gone.Bind(leaving, "k");
        leaving.SetKeyValue(Symbol("k"), 5);
        EXPECT_EQ(PropertySet::GetModifiedListLength(), 2);
    }
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 1);
    PropertySet after;
    Listener late;
    late.Bind(after, "k");
    after.SetKeyValue(Symbol("k"), 3);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(early.mCalls, std::vector<int>{1});
    EXPECT_EQ(late.mCalls, std::vector<int>{3});
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 0);
    after.SetKeyValue(Symbol("k"), 4);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(late.mCalls, (std::vector<int>{3, 4}));
}

TEST_F(PropertySetCallbacks, StoringAnEqualValueNotifiesOnlyWhenTheSwitchSaysSo)
{
    for (bool unchanged : {false, true})
    {
        PropertySet::SetCallbacksForUnchangedKeys(unchanged);
        PropertySet set;
        set.SetKeyValue(Symbol("k"), 4);
        Listener listener;
        listener.Bind(set, "k");
        set.SetKeyValue(Symbol("k"), 4);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(listener.mCalls.size(), unchanged ? 1u : 0u) << unchanged;
    }
}

TEST_F(PropertySetCallbacks, ChangesReachChildrenThatInheritTheKeyOnly)
{
    PropertySet parent, inheriting, overriding, grandchild;
    parent.SetKeyValue(Symbol("k"), 1);
    overriding.SetKeyValue(Symbol("k"), 100);
    LinkParent(inheriting, parent);
    LinkParent(overriding, parent);
    LinkParent(grandchild, overriding);
    Listener a, b, c;
    a.Bind(inheriting, "k");
    b.Bind(overriding, "k");
    c.Bind(grandchild, "k");
    parent.SetKeyValue(Symbol("k"), 2);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(a.mCalls, std::vector<int>{2});
    EXPECT_TRUE(b.mCalls.empty());
    EXPECT_TRUE(c.mCalls.empty());
}

TEST_F(PropertySetCallbacks, FeedbackStopsAfterTenPassesAndDropsTheRest)
{
    PropertySet set;
    Listener listener;
    listener.mpFeedbackSet = &set;
    listener.mFeedbackKey = Symbol("k");
    listener.Bind(set, "k");
    set.SetKeyValue(Symbol("k"), 0);
    PropertySet::ProcessModifiedSets();
    ASSERT_EQ(listener.mCalls.size(), 10u);
    EXPECT_EQ(listener.mCalls.back(), 9);
    EXPECT_EQ(*IntValue(set, "k"), 10); // stored by the tenth call, its callback dropped
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 0);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(listener.mCalls.size(), 10u);
}

TEST_F(PropertySetCallbacks, ImmediateSetsRunInsideTheStoringCall)
{
    PropertySet set;
    set.mPropertyFlags.Set(PropertySet::ePropFlag_ImmediateCallbacks);
    Listener listener;
    listener.Bind(set, "k");
    set.SetKeyValue(Symbol("k"), 3);
    EXPECT_EQ(listener.mCalls, std::vector<int>{3});
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 0);
}

TEST_F(PropertySetCallbacks, ImmediateFeedbackIsBoundedAcrossNesting)
{
    // Each callback stores into the same immediate set: every store would start a fresh run from
    // inside the last one.
    PropertySet set;
    set.mPropertyFlags.Set(PropertySet::ePropFlag_ImmediateCallbacks);
    Listener listener;
    listener.mpFeedbackSet = &set;
    listener.mFeedbackKey = Symbol("k");
    listener.Bind(set, "k");
    set.SetKeyValue(Symbol("k"), 0);
    EXPECT_LE(listener.mCalls.size(), 20u);
    EXPECT_GE(listener.mCalls.size(), 10u);
    const size_t before = listener.mCalls.size();
    // What was cut off waits for a propagation, which is bounded in turn.
    PropertySet::ProcessModifiedSets();
    EXPECT_LE(listener.mCalls.size() - before, 20u);
    listener.mpFeedbackSet = nullptr;
}

TEST_F(PropertySetCallbacks, RemovingAKeyFromItsOwnCallbackWaitsUntilItReturns)
{
    PropertySet set;
    Listener listener;
    listener.mpRemoveSet = &set;
    listener.mFeedbackKey = Symbol("k");
    listener.Bind(set, "k");
    set.SetKeyValue(Symbol("k"), 1);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(listener.mRemoved);
    EXPECT_TRUE(listener.mStillThereDuringCallback);
    EXPECT_EQ(set.FindLocalKeyInfo(Symbol("k")), nullptr);
}

TEST_F(PropertySetCallbacks, CallAllCallbacksForOneObjectLeavesTheOthersPending)
{
    PropertySet set;
    set.SetKeyValue(Symbol("k"), 5);
    Listener mine, other;
    mine.Bind(set, "k");
    other.Bind(set, "k");
    set.SetKeyValue(Symbol("k"), 6);
    set.CallAllCallbacks(&mine);
    EXPECT_EQ(mine.mCalls, std::vector<int>{6});
    EXPECT_TRUE(other.mCalls.empty());
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(other.mCalls, std::vector<int>{6});

    set.CallAllCallbacks(nullptr);
    EXPECT_EQ(mine.mCalls.size(), 3u);
    EXPECT_EQ(other.mCalls.size(), 2u);
}

// A set with many callback keys: a propagation and a call of all callbacks each reach every key
// once, oldest record first.
TEST_F(PropertySetCallbacks, EveryKeyOfAManyKeyedSetIsCalledOnceInRecordOrder)
{
    constexpr int kKeys = 20;
    PropertySet set;
    Listener listener;
    std::vector<int> order;
    for (int i = 0; i < kKeys; ++i)
    {
        const std::string key = "key" + std::to_string(i);
        listener.Bind(set, key.c_str());
        set.SetKeyValue(Symbol(key.c_str()), i);
        order.push_back(i);
    }
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(listener.mCalls, order);

    listener.mCalls.clear();
    set.CallAllCallbacks(nullptr);
    EXPECT_EQ(listener.mCalls, order);
}

TEST_F(PropertySetCallbacks, CallbackRecordsAddFindAndRemove)
{
    PropertySet set;
    Listener listener;
    MethodOptimizedImpl<Listener, int> pattern(&listener, &Listener::OnInt);
    EXPECT_FALSE(set.HasKeyCallback(Symbol("k"), nullptr));
    listener.Bind(set, "k");
    listener.Bind(set, "j");
    EXPECT_TRUE(set.HasKeyCallback(Symbol("k"), &pattern));
    EXPECT_EQ(set.GetKeyCallbackRecordCount(), 2);
    EXPECT_TRUE(set.RemoveKeyCallback(Symbol("k"), &pattern));
    EXPECT_FALSE(set.RemoveKeyCallback(Symbol("k"), &pattern));
    EXPECT_EQ(set.GetKeyCallbackRecordCount(), 1);
    EXPECT_TRUE(set.RemoveAllCallbacks(&listener, Symbol()));
    EXPECT_EQ(set.GetKeyCallbackRecordCount(), 0);
}

TEST_F(PropertySetCallbacks, AddingAParentWithNotifyFiresTheInheritedKeys)
{
    PropertySet child, parent;
    parent.SetKeyValue(Symbol("k"), 8);
    Listener listener;
    listener.Bind(child, "k");
    ASSERT_TRUE(child.AddParent(parent.GetHandle(), true, true, false, false));
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(listener.mCalls, std::vector<int>{8});
}

TEST_F(PropertySetCallbacks, ADyingQueuedSetLeavesTheModifiedList)
{
    Listener listener;
    {
        PropertySet set;
        listener.Bind(set, "k");
        set.SetKeyValue(Symbol("k"), 1);
        EXPECT_EQ(PropertySet::GetModifiedListLength(), 1);
    }
    EXPECT_EQ(PropertySet::GetModifiedListLength(), 0);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(listener.mCalls.empty());
}

TEST_F(PropertySetCallbacks, RunTimeSetsTurnDirtyWhenAHeldContainerChanges)
{
    PropertySet set;
    set.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
    set.SetKeyValue(Symbol("list"), DCArray<int>());
    set.mModifiedFlags = 0;
    auto* array = set.GetKeyValue<DCArray<int>>(Symbol("list"));
    ASSERT_NE(array, nullptr);
    const int one = 1;
    array->AddElementAndNotify(0, nullptr, &one, GetMetaClassDescription<int>());
    EXPECT_NE(set.mModifiedFlags & PropertySet::eMod_Dirty, 0u);
}

// What a change of the parent's key leaves on a child, over the kinds of child a change can find:
// with or without key callbacks and children, run-time (already dirty or not) or not, inheriting
// the key or holding its own.
TEST_F(PropertySetCallbacks, AChildMarksAChangeOnlyWhenItSeesIt)
{
    struct Case
    {
        bool runTime;
        bool alreadyDirty;
        bool withCallback;
        bool withChild;
        bool overrides;
    };
    std::vector<Case> cases;
    for (int bits = 0; bits < 32; ++bits)
        cases.push_back(Case{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "runTime " << c.runTime << " dirty " << c.alreadyDirty << " callback "
                                        << c.withCallback << " child " << c.withChild << " overrides " << c.overrides);
        PropertySet parent, child, grandchild;
        parent.SetKeyValue(Symbol("k"), 1);
        if (c.overrides)
            child.SetKeyValue(Symbol("k"), 50);
        LinkParent(child, parent);
        if (c.withChild)
            LinkParent(grandchild, child);
        Listener onChild, onGrandchild;
        if (c.withCallback)
            onChild.Bind(child, "k");
        onGrandchild.Bind(grandchild, "k");
        if (c.runTime)
            child.mPropertyFlags.Set(PropertySet::ePropFlag_RunTime);
        PropertySet::ProcessModifiedSets();
        child.mModifiedFlags = c.alreadyDirty ? static_cast<uint32_t>(PropertySet::eMod_Dirty) : 0u;
        grandchild.mModifiedFlags = 0;

        parent.SetKeyValue(Symbol("k"), 2);

        const bool sees = !c.overrides;
        uint32_t expected = c.alreadyDirty ? static_cast<uint32_t>(PropertySet::eMod_Dirty) : 0u;
        if (sees && c.runTime)
            expected |= PropertySet::eMod_Dirty;
        if (sees && c.withCallback)
            expected |=
                PropertySet::eMod_CallbacksPending | PropertySet::eMod_ValueStored | PropertySet::eMod_InModifiedList;
        EXPECT_EQ(child.mModifiedFlags, expected);
        const bool grandchildSees = sees && c.withChild;
        EXPECT_EQ(grandchild.mModifiedFlags, grandchildSees ? static_cast<uint32_t>(PropertySet::eMod_CallbacksPending |
                                                                                    PropertySet::eMod_ValueStored |
                                                                                    PropertySet::eMod_InModifiedList)
                                                            : 0u);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(onChild.mCalls, (sees && c.withCallback) ? std::vector<int>{2} : std::vector<int>{});
        EXPECT_EQ(onGrandchild.mCalls, grandchildSees ? std::vector<int>{2} : std::vector<int>{});
    }
}

TEST_F(PropertySetCallbacks, AChangeReachesDownAChainOnlyWhereNoSetBetweenHoldsTheKey)
{
    // root <- middle <- leaf: the key is stored in `changed`, and `holder` (if any) holds it too.
    enum Which
    {
        eNone = -1,
        eRoot,
        eMiddle,
        eLeaf
    };
    struct Case
    {
        Which changed;
        Which holder;
        bool leafSees;
    };
    const Case cases[] = {
        {eRoot, eNone, true},   {eRoot, eMiddle, false}, {eRoot, eLeaf, false},
        {eMiddle, eNone, true}, {eMiddle, eRoot, true},  {eMiddle, eLeaf, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "changed " << c.changed << " holder " << c.holder);
        PropertySet sets[3];
        if (c.holder != eNone)
            sets[c.holder].SetKeyValue(Symbol("k"), 50);
        sets[c.changed].SetKeyValue(Symbol("k"), 1);
        LinkParent(sets[eMiddle], sets[eRoot]);
        LinkParent(sets[eLeaf], sets[eMiddle]);
        Listener onLeaf;
        onLeaf.Bind(sets[eLeaf], "k");
        PropertySet::ProcessModifiedSets();
        sets[c.changed].SetKeyValue(Symbol("k"), 2);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(onLeaf.mCalls, c.leafSees ? std::vector<int>{2} : std::vector<int>{});
    }
}

TEST_F(PropertySetCallbacks, AChildWithAnotherParentFirstSeesTheKeyOfThatParent)
{
    PropertySet changed, other, child;
    changed.SetKeyValue(Symbol("k"), 1);
    other.SetKeyValue(Symbol("k"), 7);
    LinkParent(child, other);
    LinkParent(child, changed);
    Listener onChild;
    onChild.Bind(child, "k");
    changed.SetKeyValue(Symbol("k"), 2);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(onChild.mCalls.empty());
    other.SetKeyValue(Symbol("k"), 8);
    PropertySet::ProcessModifiedSets();
    EXPECT_EQ(onChild.mCalls, std::vector<int>{8});
}

// On its first call, moves a set from one parent to another (no key callback hears of that).
struct Relinker
{
    void OnInt(int value)
    {
        mCalls.push_back(value);
        if (mpSet == nullptr)
            return;
        PropertySet* set = mpSet;
        mpSet = nullptr;
        set->ClearParents(0);
        LinkParent(*set, *mpNewParent);
    }
    std::vector<int> mCalls;
    PropertySet* mpSet = nullptr;
    PropertySet* mpNewParent = nullptr;
};

TEST_F(PropertySetCallbacks, AnImmediateCallbackThatRelinksASetHidesTheChangeFromLaterChildren)
{
    // root <- middle <- {first, second}: first's immediate callback moves middle under another set
    // holding the key before second hears of root's change, so second no longer sees that change.
    PropertySet root, other, middle, first, second;
    root.SetKeyValue(Symbol("k"), 1);
    other.SetKeyValue(Symbol("k"), 9);
    LinkParent(middle, root);
    LinkParent(first, middle);
    LinkParent(second, middle);
    first.mPropertyFlags.Set(PropertySet::ePropFlag_ImmediateCallbacks);
    Relinker onFirst;
    onFirst.mpSet = &middle;
    onFirst.mpNewParent = &other;
    first.AddKeyCallback(Symbol("k"), NewMethodDelegate<Relinker, int>(&onFirst, &Relinker::OnInt));
    Listener onSecond;
    onSecond.Bind(second, "k");
    PropertySet::ProcessModifiedSets();
    root.SetKeyValue(Symbol("k"), 2);
    EXPECT_EQ(onFirst.mCalls, std::vector<int>{2});
    EXPECT_EQ(second.mModifiedFlags & PropertySet::eMod_CallbacksPending, 0u);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(onSecond.mCalls.empty());
    EXPECT_EQ(*IntValue(second, "k"), 9);
}

TEST_F(PropertySetCallbacks, AChangeReachesAsDeepAsALookupWalks)
{
    // A leaf below a chain of only parents sees the root's change when a lookup from it would
    // reach the root: at most kMaxParentDepth links up.
    for (const int32_t depth : {PropertySet::kMaxParentDepth, PropertySet::kMaxParentDepth + 1})
    {
        SCOPED_TRACE(depth);
        std::vector<std::unique_ptr<PropertySet>> chain;
        for (int32_t i = 0; i <= depth; ++i)
            chain.push_back(std::make_unique<PropertySet>());
        // Linked from the leaf up, so that every link is made while its parent has no parents.
        for (int32_t i = 0; i < depth; ++i)
            ASSERT_TRUE(LinkParent(*chain[i], *chain[i + 1]));
        PropertySet& root = *chain.back();
        root.SetKeyValue(Symbol("k"), 1);
        Listener onLeaf;
        onLeaf.Bind(*chain.front(), "k");
        PropertySet::ProcessModifiedSets();
        root.SetKeyValue(Symbol("k"), 2);
        const bool reaches = chain.front()->GetKeyValue<int>(Symbol("k")) != nullptr;
        EXPECT_EQ(reaches, depth <= PropertySet::kMaxParentDepth);
        EXPECT_EQ((chain.front()->mModifiedFlags & PropertySet::eMod_CallbacksPending) != 0, reaches);
        PropertySet::ProcessModifiedSets();
        EXPECT_EQ(onLeaf.mCalls, reaches ? std::vector<int>{2} : std::vector<int>{});
        for (int32_t i = 0; i < depth; ++i)
            chain[i]->ClearParents(0);
    }
}

Handle<PropertySet>* gPrefs = nullptr;
Handle<PropertySet> TestPrefs()
{
    return *gPrefs;
}

TEST_F(PropertySetCallbacks, TheUnchangedKeysSwitchFollowsThePreferences)
{
    PropertySet prefs;
    Handle<PropertySet> handle = prefs.GetHandle();
    gPrefs = &handle;
    SetGlobalPrefsGetter(&TestPrefs);
    PropertySet::RegisterGlobalPrefsCallbacks();
    prefs.SetKeyValue(Symbol("Enable Callbacks For Unchanged Key Sets"), true);
    PropertySet::ProcessModifiedSets();
    EXPECT_TRUE(PropertySet::GetCallbacksForUnchangedKeys());
    prefs.SetKeyValue(Symbol("Enable Callbacks For Unchanged Key Sets"), false);
    PropertySet::ProcessModifiedSets();
    EXPECT_FALSE(PropertySet::GetCallbacksForUnchangedKeys());
    PropertySet::UnregisterGlobalPrefsCallbacks();
    EXPECT_EQ(prefs.GetKeyCallbackRecordCount(), 0);
    SetGlobalPrefsGetter(nullptr);
    gPrefs = nullptr;
}
} // namespace

namespace
{
// Records the texts a key's callbacks are called with.
struct TextListener
{
    void OnText(String value) { mCalls.emplace_back(value.c_str()); }
    std::vector<std::string> mCalls;
};

void SwapTexts(void* pA, void* pB)
{
    static_cast<String*>(pA)->swap(*static_cast<String*>(pB));
}
} // namespace

// An exchange stores like a copy, with the same change test and notifications; only a key already
// holding a plain value of the type gives its former value back.
TEST_F(PropertySetCallbacks, AnExchangeStoresLikeACopyAndGivesBackOnlyAPlainValueOfTheType)
{
    struct Case
    {
        const char* what;
        int before; // 0: no key, 1: the text "old", 2: the text "new", 3: the number 7
        bool unchangedSwitch;
        const char* valueAfter;
        size_t calls;
    };
    const Case cases[] = {
        {"a text replaced", 1, false, "old", 1},
        {"an equal text", 2, false, "new", 0},
        {"an equal text, the switch on", 2, true, "new", 1},
        {"a new key", 0, false, "new", 1},
        {"a number replaced by a text", 3, false, "new", 1},
    };
    for (const Case& c : cases)
    {
        PropertySet::SetCallbacksForUnchangedKeys(c.unchangedSwitch);
        PropertySet set;
        const Symbol key("k");
        if (c.before == 1 || c.before == 2)
            set.SetKeyValue(key, String(c.before == 1 ? "old" : "new"));
        else if (c.before == 3)
            set.SetKeyValue(key, 7);
        PropertySet::ProcessModifiedSets();
        TextListener listener;
        set.AddKeyCallback(key, NewMethodDelegate<TextListener, String>(&listener, &TextListener::OnText));
        String value("new");
        PropertySet* owner = &set;
        PropertySet::KeyInfo* info = set.FindKeyInfo(key, PropertySet::eFind_Create, &owner);
        ASSERT_NE(info, nullptr) << c.what;
        info->ExchangeValue(owner, &value, GetMetaClassDescription<String>(), &SwapTexts);
        PropertySet::ProcessModifiedSets();
        const String* stored = set.GetKeyValue<String>(key);
        ASSERT_NE(stored, nullptr) << c.what;
        EXPECT_STREQ(stored->c_str(), "new") << c.what;
        EXPECT_STREQ(value.c_str(), c.valueAfter) << c.what;
        EXPECT_EQ(listener.mCalls.size(), c.calls) << c.what;
        if (!listener.mCalls.empty())
            EXPECT_EQ(listener.mCalls.back(), "new") << c.what;
    }
}
