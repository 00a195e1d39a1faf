#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "containers/DFA.h"
#include "core/text/String.h"

namespace
{
struct Trace
{
    std::vector<std::string> entered;
};

void RecordEnter(const String& word, void* pUserData)
{
    static_cast<Trace*>(pUserData)->entered.push_back(word.c_str());
}

void LowerCase(const String& word, String& translated, void*)
{
    translated = word;
    translated.ToLower();
}

// "look at" accepted, "look" alone not.
void Build(DFA<String>& dfa)
{
    ASSERT_TRUE(dfa.AddState(String("start"), false));
    dfa.mStartState = String("start");
    ASSERT_TRUE(dfa.AddState(String("look"), false, &RecordEnter));
    ASSERT_TRUE(dfa.AddState(String("done"), true, &RecordEnter));
    ASSERT_TRUE(dfa.AddTransition(String("start"), String("look"), String("look")));
    ASSERT_TRUE(dfa.AddTransition(String("look"), String("at"), String("done")));
    dfa.Reset();
}
} // namespace

TEST(DFA, StartsEmptyAndResetsToTheStartState)
{
    DFA<String> dfa;
    EXPECT_TRUE(dfa.mStates.empty());
    EXPECT_TRUE(dfa.mCurrentState.empty());
    EXPECT_FALSE(dfa.mbCurrentAccepting);
    EXPECT_FALSE(dfa.Feed(String("anything"))); // no state of the current name

    dfa.AddState(String("only"), true);
    dfa.mStartState = String("only");
    dfa.Reset();
    EXPECT_STREQ(dfa.mCurrentState.c_str(), "only");
    EXPECT_TRUE(dfa.mbCurrentAccepting);
    dfa.mStartState = String("missing");
    dfa.Reset();
    EXPECT_FALSE(dfa.mbCurrentAccepting);
}

TEST(DFA, FeedFollowsTransitionsAndRunsEnterCallbacks)
{
    DFA<String> dfa;
    Build(dfa);
    Trace trace;
    dfa.mpUserData = &trace;

    EXPECT_FALSE(dfa.Feed(String("at"))); // no transition from start: nothing changes
    EXPECT_STREQ(dfa.mCurrentState.c_str(), "start");
    EXPECT_TRUE(dfa.Feed(String("look")));
    EXPECT_FALSE(dfa.mbCurrentAccepting);
    EXPECT_TRUE(dfa.Feed(String("at")));
    EXPECT_TRUE(dfa.mbCurrentAccepting);
    EXPECT_EQ(trace.entered, (std::vector<std::string>{"look", "at"}));
    dfa.Reset();
    EXPECT_STREQ(dfa.mCurrentState.c_str(), "start");
    EXPECT_FALSE(dfa.mbCurrentAccepting);
}

TEST(DFA, StatesAreKeptAndTransitionsOverwritten)
{
    DFA<String> dfa;
    Build(dfa);
    EXPECT_TRUE(dfa.AddState(String("done"), false)); // already present: kept as it was
    EXPECT_TRUE(dfa.mStates[String("done")].mbAccepting);
    EXPECT_FALSE(dfa.AddTransition(String("nowhere"), String("x"), String("done")));

    // A transition to a state never added creates it empty on the way.
    ASSERT_TRUE(dfa.AddTransition(String("start"), String("look"), String("elsewhere")));
    EXPECT_TRUE(dfa.Feed(String("look")));
    EXPECT_STREQ(dfa.mCurrentState.c_str(), "elsewhere");
    EXPECT_FALSE(dfa.mbCurrentAccepting);
    EXPECT_EQ(dfa.mStates.count(String("elsewhere")), 1u);
}

TEST(DFA, TranslatorRewritesWordsFirst)
{
    DFA<String> dfa;
    Build(dfa);
    Trace trace;
    dfa.mpUserData = &trace;
    dfa.mpfnTranslate = &LowerCase;
    EXPECT_TRUE(dfa.Feed(String("LOOK")));
    EXPECT_TRUE(dfa.Feed(String("At")));
    EXPECT_TRUE(dfa.mbCurrentAccepting);
    EXPECT_EQ(trace.entered, (std::vector<std::string>{"look", "at"})); // the translated words
}
