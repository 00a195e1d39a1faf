// Sequence nodes played visit after visit: the order by playback and lifetime mode, element uses
// and places, invisible elements, the shuffle's avoidance, the state kept in the run's state set
// (and thrown away when it no longer fits the node), evaluation that consumes nothing, and reset.

#include "DlgBranchTestSupport.h"

#include "dlg/DlgNodeInstanceSequence.h"
#include "properties/PropertySet.h"
#include "script/host/ScriptManagerState.h"

namespace dlgruntest
{
namespace
{
using Elem = DlgNodeSequence::Element;

struct SequenceElemSpec
{
    int32_t mRepeat = Elem::eOne;
    int32_t mPosition = Elem::eUnspecified;
};

class DlgSequenceRunTest : public DlgBranchTest
{
protected:
    DlgNodeSequence* MakeSequence(int32_t playback, int32_t lifetime, const std::vector<SequenceElemSpec>& elems)
    {
        mSeq = MakeBranch<DlgNodeSequence>();
        mSeq->mPlaybackMode = playback;
        mSeq->mLifetimeMode = lifetime;
        for (size_t i = 0; i < elems.size(); ++i)
        {
            const std::string marker = "E" + std::to_string(i + 1);
            Elem* elem = AddChild<Elem>(mSeq, mSeq->mElements, marker.c_str());
            elem->mRepeat = elems[i].mRepeat;
            elem->mPlayPosition = elems[i].mPosition;
        }
        return mSeq;
    }

    std::string Visits(int32_t count)
    {
        std::string out;
        for (int32_t i = 0; i < count; ++i)
            out += Visit() + "|";
        return out;
    }

    PropertySet* State() { return DlgManager::Get()->GetRuntimeStateProps().GetObject(); }

    template <class T>
    T* Key(int32_t number)
    {
        return State()->GetKeyValue<T>(mSeq->GetStatePropKey(number));
    }

    Elem* ElemAt(int32_t index) { return static_cast<Elem*>(mSeq->mElements.GetChild(index)); }

    DlgNodeSequence* mSeq = nullptr;
};

struct SequenceCase
{
    const char* mName;
    int32_t mPlayback;
    int32_t mLifetime;
    std::vector<SequenceElemSpec> mElems;
    int32_t mVisits;
    const char* mExpected;
};

TEST_F(DlgSequenceRunTest, VisitsPlayTheElementsByModeLifetimeAndRepeat)
{
    const SequenceElemSpec one{};
    const SequenceElemSpec two{Elem::eTwo, Elem::eUnspecified};
    const SequenceElemSpec forever{Elem::eIndefinitely, Elem::eUnspecified};
    const SequenceCase cases[] = {
        {"looping",
         DlgNodeSequence::eSequential,
         DlgNodeSequence::eLooping,
         {one, one, one},
         7,
         "E1|E2|E3|E1|E2|E3|E1|"},
        {"once", DlgNodeSequence::eSequential, DlgNodeSequence::eSingleSequence, {one, one, one}, 5, "E1|E2|E3|||"},
        {"repeat final",
         DlgNodeSequence::eSequential,
         DlgNodeSequence::eSingleSequenceRepeatFinal,
         {one, one, one},
         5,
         "E1|E2|E3|E3|E3|"},
        {"two uses first", DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {two, one}, 5, "E1|E1|E2|E1|E1|"},
        {"unlimited holds",
         DlgNodeSequence::eSequential,
         DlgNodeSequence::eLooping,
         {one, forever, one},
         4,
         "E1|E2|E2|E2|"},
        {"no elements", DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {}, 2, "||"},
        {"unknown playback leaves the middle out",
         7,
         DlgNodeSequence::eLooping,
         {one, {Elem::eOne, Elem::eLast}},
         3,
         "E2|E2|E2|"},
    };
    for (const SequenceCase& c : cases)
    {
        SetUp();
        MakeSequence(c.mPlayback, c.mLifetime, c.mElems);
        EXPECT_EQ(Visits(c.mVisits), c.mExpected) << c.mName;
        // The state keys are written even when nothing plays.
        EXPECT_NE(Key<int32_t>(DlgNodeInstanceSequence::eKey_CompleteCycles), nullptr) << c.mName;
        EXPECT_NE(Key<DCArray<DlgSequenceElemInstanceData>>(DlgNodeInstanceSequence::eKey_ElemData), nullptr)
            << c.mName;
        TearDown();
    }
    SetUp();
}

TEST_F(DlgSequenceRunTest, LoopingCountsACycleEachTimeTheOrderWraps)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}, {}});
    const int32_t expected[] = {0, 0, 1, 1, 1, 2};
    for (int32_t visit = 0; visit < 6; ++visit)
    {
        Visit();
        EXPECT_EQ(*Key<int32_t>(DlgNodeInstanceSequence::eKey_CompleteCycles), expected[visit]) << visit;
    }
}

TEST_F(DlgSequenceRunTest, APlayedThroughSequenceIsFinishedAtItsLastElementAndHiddenAfter)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eSingleSequence, {{}, {}});
    EXPECT_EQ(Visit(), "E1");
    EXPECT_FALSE(*Key<bool>(DlgNodeInstanceSequence::eKey_Finished));
    EXPECT_EQ(Visit(), "E2");
    EXPECT_TRUE(*Key<bool>(DlgNodeInstanceSequence::eKey_Finished));
    // A hidden node is skipped: the run goes on to the exit and the node's count stays.
    EXPECT_EQ(Visit(), "");
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("Q")), 2);
    EXPECT_EQ(DlgGetExecutionCount(nullptr, E2EDialog::ID("X")), 3);
}

TEST_F(DlgSequenceRunTest, AnInvisibleElementIsSkippedWithoutLosingItsUse)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}, {}});
    ElemAt(1)->mVisCond.mScriptVisCond = "gShow2";
    RunLua("gShow2 = false");
    EXPECT_EQ(Visits(3), "E1|E3|E1|");
    RunLua("gShow2 = true");
    EXPECT_EQ(Visits(3), "E3|E1|E2|");
}

TEST_F(DlgSequenceRunTest, TheFinalElementRepeatedForEverRebuildsWhenItTurnsInvisible)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eSingleSequenceRepeatFinal, {{}, {}, {}});
    ElemAt(2)->mVisCond.mScriptVisCond = "not gHide3";
    EXPECT_EQ(Visits(4), "E1|E2|E3|E3|");
    RunLua("gHide3 = true");
    EXPECT_EQ(Visits(2), "E1|E2|");
}

TEST_F(DlgSequenceRunTest, WhenEveryElementIsInvisibleNothingPlaysAndNoUseIsConsumed)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}});
    EXPECT_EQ(Visit(), "E1");
    for (int32_t i = 0; i < 2; ++i)
        ElemAt(i)->mVisCond.mScriptVisCond = "false";
    EXPECT_EQ(Visit(), "");
    // The uses of E1 counted before: one complete cycle; the second rebuild counts none.
    EXPECT_EQ(*Key<int32_t>(DlgNodeInstanceSequence::eKey_CompleteCycles), 1);
    EXPECT_EQ(*Key<int32_t>(DlgNodeInstanceSequence::eKey_CurElemIndex), 0);
    const auto* data = Key<DCArray<DlgSequenceElemInstanceData>>(DlgNodeInstanceSequence::eKey_ElemData);
    ASSERT_EQ(data->GetSize(), 2);
    EXPECT_EQ((*data)[0].miCurNumUsesRemaining, 1);
    EXPECT_EQ((*data)[1].miCurNumUsesRemaining, 1);
}

TEST_F(DlgSequenceRunTest, FirstAndLastKeepTheirPlacesAndAShuffleNeverStartsWithTheElementThatEndedTheLast)
{
    MakeSequence(DlgNodeSequence::eShuffle, DlgNodeSequence::eLooping,
                 {{Elem::eOne, Elem::eLast}, {}, {}, {}, {Elem::eOne, Elem::eFirst}});
    GetScriptRandomGenerator().Seed(1234, 0, 0, 0);
    char lastOfShuffle = 0;
    DlgObjID nextFinal;
    for (int32_t cycle = 0; cycle < 20; ++cycle)
    {
        const std::string order = Visits(5);
        ASSERT_EQ(order.size(), 15u) << order;
        EXPECT_EQ(order.substr(0, 3), "E5|") << order;
        EXPECT_EQ(order.substr(12, 3), "E1|") << order;
        const std::string middle = {order[4], order[7], order[10]};
        EXPECT_TRUE(std::is_permutation(middle.begin(), middle.end(), std::string("234").begin())) << order;
        if (lastOfShuffle != 0)
        {
            EXPECT_NE(middle[0], lastOfShuffle) << order;
        }
        if (!nextFinal.IsNull())
        {
            EXPECT_EQ(nextFinal, E2EDialog::ID((std::string("E") + middle[2] + "c").c_str())) << order;
        }
        lastOfShuffle = middle[2];
        // The last visit of a cycle already shuffled the next order.
        nextFinal = *Key<DlgObjID>(DlgNodeInstanceSequence::eKey_FinalShuffle);
    }
}

TEST_F(DlgSequenceRunTest, AShuffleOfOneMiddleElementAvoidsNothing)
{
    MakeSequence(DlgNodeSequence::eShuffle, DlgNodeSequence::eLooping, {{}});
    EXPECT_EQ(Visits(3), "E1|E1|E1|");
}

TEST_F(DlgSequenceRunTest, SavedElementDataThatNoLongerFitsTheNodeIsReplacedByAFreshOrder)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}, {}});
    EXPECT_EQ(Visits(2), "E1|E2|");
    const Symbol dataKey = mSeq->GetStatePropKey(DlgNodeInstanceSequence::eKey_ElemData);
    const Symbol indexKey = mSeq->GetStatePropKey(DlgNodeInstanceSequence::eKey_CurElemIndex);
    struct Bad
    {
        const char* mName;
        std::vector<const char*> mIDs;
        int32_t mUses;
    };
    const Bad bads[] = {
        {"removed element", {"E1c", "E2c", "Gone"}, 1},
        {"wrong size", {"E1c", "E2c"}, 1},
        {"unlimited uses of a counted element", {"E1c", "E2c", "E3c"}, -1},
    };
    for (const Bad& bad : bads)
    {
        DCArray<DlgSequenceElemInstanceData> data;
        for (const char* id : bad.mIDs)
            data.Push(DlgSequenceElemInstanceData{E2EDialog::ID(id), bad.mUses});
        State()->SetKeyValue(dataKey, data);
        State()->SetKeyValue(indexKey, int32_t(2));
        EXPECT_EQ(Visit(), "E1") << bad.mName;
    }
    // A cursor out of range with fitting data: the order is rebuilt from the start.
    State()->SetKeyValue(indexKey, int32_t(99));
    EXPECT_EQ(Visit(), "E1");
}

TEST_F(DlgSequenceRunTest, AUsedUpElementThatDiesOffStaysHiddenAfterARebuild)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}});
    ElemAt(0)->mVisCond.mbDiesOff = true;
    EXPECT_EQ(Visits(4), "E1|E2|E2|E2|");
}

TEST_F(DlgSequenceRunTest, EvaluationConsumesNoUseAndResetStartsAFreshOrder)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{Elem::eTwo, Elem::eUnspecified}, {}});
    Ptr<DlgContext> context(new (std::nothrow) DlgContext(mDialog, eDlgMode_Execute));
    Ptr<DlgNodeInstance> made(mSeq->CreateInstance(context.Get(), Handle<Dlg>()));
    auto* instance = static_cast<DlgNodeInstanceSequence*>(made.Get());
    DlgObjID child;
    for (int32_t i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(instance->PeekNextChild(child));
        EXPECT_EQ(child, E2EDialog::ID("E1c"));
    }
    EXPECT_EQ(instance->mElemOrder[0]->mData.miCurNumUsesRemaining, 2);
    DlgObjID start;
    instance->ChooseNext(start, eDlgMode_EvaluateAndCount, child, false, true, nullptr);
    instance->ChooseNext(start, eDlgMode_Execute, child, false, true, nullptr);
    EXPECT_EQ(start, E2EDialog::ID("E1"));
    EXPECT_EQ(instance->mCurElemIndex, 1);
    instance->ResetElements();
    EXPECT_EQ(instance->mCurElemIndex, 0);
    EXPECT_EQ(instance->mElemOrder[0]->mData.miCurNumUsesRemaining, 2);
    EXPECT_EQ(*Key<int32_t>(DlgNodeInstanceSequence::eKey_CurElemIndex), 0);
}

// An element whose chain names no node starts nothing: the sequence is over, in a run and in an
// evaluation, which consumes nothing and so would otherwise choose that element for ever.
TEST_F(DlgSequenceRunTest, AnElementWhoseChainCannotStartEndsTheSequence)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}});
    ElemAt(0)->mLink.mDlgObjID = E2EDialog::ID("nowhere");
    Ptr<DlgContext> evaluation(new (std::nothrow) DlgContext(mDialog, eDlgMode_Evaluate));
    DlgManager::Get()->EvaluateFrom(evaluation, E2EDialog::ID("S"), DlgObjID());
    EXPECT_EQ(Visit(), "");
    EXPECT_EQ(DlgManager::Get()->GetInstanceCount(), 0);
}

TEST_F(DlgSequenceRunTest, TheScriptResetStartsTheRunsCurrentSequenceAfreshAndLeavesOtherNodesAlone)
{
    MakeSequence(DlgNodeSequence::eSequential, DlgNodeSequence::eLooping, {{}, {}});
    AddWait(mDialog.GetObject()->FindNode(E2EDialog::ID("E1")), "W1", -1.0f);
    const int32_t id = Start(mDialog, "S");
    Frame();
    const std::string call = "DlgResetSequenceNodeElements(" + std::to_string(id) + ")";
    EXPECT_EQ(*Key<int32_t>(DlgNodeInstanceSequence::eKey_CurElemIndex), 1);
    RunLua(call.c_str());
    EXPECT_EQ(*Key<int32_t>(DlgNodeInstanceSequence::eKey_CurElemIndex), 0);
    // A conditional reset names another kind: the sequence keeps its state.
    State()->SetKeyValue(mSeq->GetStatePropKey(DlgNodeInstanceSequence::eKey_CurElemIndex), int32_t(1));
    RunLua(("DlgResetConditionNodeElements(" + std::to_string(id) + ")").c_str());
    RunLua("DlgResetSequenceNodeElements(-5)");
    EXPECT_EQ(*Key<int32_t>(DlgNodeInstanceSequence::eKey_CurElemIndex), 1);
}

TEST_F(DlgSequenceRunTest, StartingUsesFollowTheRepeat)
{
    const std::pair<int32_t, int32_t> table[] = {
        {Elem::eIndefinitely, -1}, {Elem::eOne, 1}, {Elem::eSix, 6}, {Elem::eMaxPlusOne, 1}, {0, 1}};
    for (const auto& [repeat, uses] : table)
        EXPECT_EQ(DlgSequenceStartingUses(repeat), uses) << repeat;
}
} // namespace
} // namespace dlgruntest
