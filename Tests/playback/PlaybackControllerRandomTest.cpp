// Random operations on controller trees: play, pause, stop, fades, parents, mute, mixer entries,
// kills and releases from inside callbacks, and times and scales that are not numbers, infinite or
// huge. After every operation each controller's effective contribution is its own times its
// parent's (0 when muted), no time is NaN, a child plays exactly when its parent does, a child
// following its parent's time has the parent's effective time (one whose follow bit was written
// directly from the parent's next change of time on), every parent's count of following children is
// right (also when the follow bit is written directly), and every mixer entry's controller is alive.

#include "PlaybackControllerTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <utility>

namespace
{
using PC = PlaybackController;

constexpr int kRandomSlots = 24;
constexpr int kRandomOperations = 6000;

class PlaybackControllerRandomTest : public PlaybackControllerTest
{
protected:
    void TearDown() override
    {
        for (auto& entry : mEntries)
            ReleaseEntry(entry);
        for (auto& slot : mSlots)
            slot = nullptr;
        PlaybackControllerTest::TearDown();
    }

    PC* Pick() { return mSlots[Below(kRandomSlots)].Get(); }

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(mRandom); }

    float AnyTime()
    {
        const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  1e31f,
                                  -1e31f,
                                  1e20f,
                                  0.0f,
                                  -0.5f};
        if (Below(5) == 0)
            return specials[Below(8)];
        return std::uniform_real_distribution<float>(-3.0f, 6.0f)(mRandom);
    }

    float AnyContribution() { return std::uniform_real_distribution<float>(0.0f, 1.5f)(mRandom); }

    static bool IsAncestorOrSelf(const PC* candidate, const PC* of)
    {
        for (const PC* c = of; c != nullptr; c = c->GetParent().Get())
            if (c == candidate)
                return true;
        return false;
    }

    void ReleaseEntry(std::unique_ptr<AnimationMixerValueInfo>& entry)
    {
        if (!entry)
            return;
        if (PC* owner = entry->mpController.Get())
            owner->RemoveMixerValueInfo(entry.get());
        entry->mpController = nullptr;
        entry.reset();
    }

    // A callback that kills one controller, lets go of another and sometimes flushes.
    void AddMischief(PC* c)
    {
        Callbacks* rings[] = {&c->GetEndCallbacks(), &c->GetStoppedCallbacks(), &c->GetPlayStateCallbacks(),
                              &c->GetFadeDoneCallbacks()};
        OnRing(*rings[Below(4)], [this](PC*) {
            if (PC* victim = Pick())
                victim->Kill();
            mSlots[Below(kRandomSlots)] = nullptr;
            if (Below(3) == 0)
                PC::FlushDeleted();
        });
    }

    void Step()
    {
        PC* c = Pick();
        switch (Below(21))
        {
        case 0: mSlots[Below(kRandomSlots)] = PC::New(); break;
        case 1: mSlots[Below(kRandomSlots)] = nullptr; break;
        case 2:
            if (c)
                c->Play();
            break;
        case 3:
            if (c)
                c->Pause();
            break;
        case 4:
            if (c)
                c->Stop();
            break;
        case 5:
            if (c)
                (Below(2) ? c->Kill() : c->Complete());
            break;
        case 6:
            if (c)
            {
                PC* parent = Pick();
                if (parent == nullptr || !IsAncestorOrSelf(c, parent))
                    c->SetParent(Ptr<PC>(parent));
            }
            break;
        case 7:
            if (c)
                c->SetMuted(Below(2) == 0);
            break;
        case 8:
            if (c)
                c->SetContribution(AnyContribution());
            break;
        case 9:
            if (c)
                c->SetTime(AnyTime());
            break;
        case 10:
            if (c)
                c->mTimeScale = AnyTime();
            break;
        case 11:
            if (c)
                c->mLength = Below(4) == 0 ? AnyTime() : 2.0f;
            break;
        case 12:
            if (c)
                c->FadeIn(AnyTime(), Below(4));
            break;
        case 13:
            if (c)
                c->FadeOut(AnyTime(), Below(4));
            break;
        case 14:
            if (c)
                c->FadeTo(AnyTime(), AnyContribution(), AnyContribution(), Below(2) == 0, Below(4));
            break;
        case 15:
        {
            // Only the bits that players write directly; the rest are the controller's own.
            const uint32_t kinds[] = {
                PC::eController_Looping,          PC::eController_EndPause,         PC::eController_Drift,
                PC::eController_TimeSyncDisabled, PC::eController_ExternallyDriven, PC::eController_EndReached,
                PC::eController_Mirrored};
            if (c)
                c->mFlags.mFlags ^= kinds[Below(7)];
            break;
        }
        case 16:
            if (c)
                AddMischief(c);
            break;
        case 17:
        {
            auto& entry = mEntries[Below(8)];
            ReleaseEntry(entry);
            if (c)
            {
                entry = std::make_unique<AnimationMixerValueInfo>();
                entry->mpController = c;
                c->AddMixerValueInfo(entry.get());
            }
            break;
        }
        case 18:
            if (c && Below(2) == 0)
                c->SyncTimeToParent();
            else
                PC::CrossFade(Ptr<PC>(c), Ptr<PC>(Pick()), AnyTime(), -1.0f, Below(3));
            break;
        // The follow bit written directly (as a script or a copy writes it) is following: the
        // controller takes its parent's time from the parent's next change of time.
        case 19:
            if (c)
            {
                c->mFlags.mFlags ^= PC::eController_TimeFollowsParent;
                if (c->FollowsParentTime() && c->GetParent())
                    mWrittenFollowers[c] = {c->GetParent().Get(), c->GetParent()->mEffectiveTime};
            }
            break;
        default:
        {
            const float deltas[] = {0.0f, 0.016f, 0.1f, 1.0f, std::numeric_limits<float>::quiet_NaN()};
            PC::UpdateAll(deltas[Below(5)], deltas[Below(5)]);
            break;
        }
        }
    }

    // A follower written directly may keep its own time while it has the same parent and that
    // parent's time has not changed since the write.
    bool WaitsForParentTime(const PC* c) const
    {
        const auto found = mWrittenFollowers.find(c);
        if (found == mWrittenFollowers.end() || found->second.first != c->GetParent().Get())
            return false;
        return std::memcmp(&found->second.second, &c->GetParent()->mEffectiveTime, sizeof(float)) == 0;
    }

    void CheckInvariants(int step)
    {
        std::map<const PC*, int32_t> following;
        std::map<const PC*, std::pair<const PC*, float>> live;
        for (PC* c = PC::GetFirstController(); c != nullptr; c = PC::NextController(c))
        {
            if (c->GetParent() && c->FollowsParentTime())
                ++following[c->GetParent().Get()];
            if (WaitsForParentTime(c))
                live[c] = mWrittenFollowers[c];
        }
        mWrittenFollowers.swap(live);
        for (PC* c = PC::GetFirstController(); c != nullptr; c = PC::NextController(c))
        {
            ASSERT_EQ(c->GetTimeFollowingChildCount(), following[c]) << "step " << step;
            const PC* parent = c->GetParent().Get();
            const float expected = c->IsMuted() ? 0.0f
                                                : (parent != nullptr ? parent->mEffectiveContribution * c->mContribution
                                                                     : c->mContribution);
            ASSERT_EQ(std::memcmp(&c->mEffectiveContribution, &expected, sizeof(float)), 0)
                << "step " << step << ": " << c->mEffectiveContribution << " vs " << expected;
            ASSERT_FALSE(std::isnan(c->mTime)) << "step " << step;
            ASSERT_FALSE(std::isnan(c->mEffectiveTime)) << "step " << step;
            if (parent != nullptr)
            {
                ASSERT_EQ(c->IsPlaying(), parent->IsPlaying()) << "step " << step;
            }
            if (parent != nullptr && c->FollowsParentTime() && mWrittenFollowers.count(c) == 0)
            {
                ASSERT_EQ(c->mEffectiveTime, parent->mEffectiveTime) << "step " << step;
            }
            ++mChecked;
        }
        for (const auto& entry : mEntries)
        {
            if (entry)
            {
                ASSERT_GT(entry->mpController->GetRefCount(), 0);
            }
        }
    }

    std::mt19937 mRandom{20261214u};
    int64_t mChecked = 0;
    Ptr<PC> mSlots[kRandomSlots];
    std::unique_ptr<AnimationMixerValueInfo> mEntries[8];
    // Controllers whose follow bit was written on, with their parent and its time at the write.
    std::map<const PC*, std::pair<const PC*, float>> mWrittenFollowers;
};

TEST_F(PlaybackControllerRandomTest, TreesKeepTheirInvariantsUnderRandomOperations)
{
    for (int step = 0; step < kRandomOperations; ++step)
    {
        Step();
        CheckInvariants(step);
        if (HasFatalFailure())
            return;
    }
    // The walk met a real population, not an empty list.
    EXPECT_GT(mChecked, kRandomOperations);
}

} // namespace
