// Starting a line chore beside a hand-written start doing the same work.
//
// LineChoreStart: a chore of one line resource (a newer line with text, no voice, played by an
// agentless chore agent, so no lip sync) is started and let go. The alternative starts a chore of
// one empty animation resource the same way, then does by hand what the line player adds: finds
// the line in the loaded databases, sets the resource controller's priority and voice flag, and
// gives it one subtitle set up with the line and its database.

#include <benchmark/benchmark.h>

#include <memory>

#include "chore/Chore.h"
#include "chore/ChoreAgent.h"
#include "chore/ChoreInst.h"
#include "chore/ChoreResource.h"
#include "chore/ChoreStartUp.h"
#include "language/LanguageDB.h"
#include "language/LanguageResID.h"
#include "language/LinePieces.h"
#include "language/Subtitle.h"
#include "resources/ObjCacheMgr.h"

namespace
{
constexpr float kLineChoreLength = 2.5f;

ResourceAddress LineChoreAddress(const char* name)
{
    return ResourceAddress(Symbol(name), ResourceAddress::eScheme_Locator);
}

// A chore of one resource of the type on one agent, over the whole chore.
Chore* MakeLineBenchChore(const char* name, const char* resource, MetaClassDescription* type)
{
    auto* chore = new Chore();
    chore->mName = name;
    chore->mLength = kLineChoreLength;
    const int32_t index = chore->AddResource(Symbol(resource), type, 0, HandleBase());
    ChoreResource* added = chore->GetResource(index);
    added->mResLength = kLineChoreLength;
    ChoreResource::Block block;
    block.mStartTime = 0.0f;
    block.mEndTime = kLineChoreLength;
    added->mBlocks.Push(block);
    chore->GetAgent(chore->AddAgent(String("ANA")))->AddResource(index);
    ObjCacheMgr::Get()->AddObject(LineChoreAddress(name), chore, GetMetaClassDescription<Chore>());
    return chore;
}

struct LineChoreBench
{
    LanguageDB mDB;
    uint32_t mLineID = 0;
    Chore* mLineChore = nullptr;
    Chore* mAnimationChore = nullptr;

    LineChoreBench()
    {
        StartUpToChore();
        mDB.mProjectID = 4242;
        mDB.miUniqueID = 1;
        mLineID = MakeLanguageResID(mDB.mProjectID, mDB.miUniqueID, 1);
        LanguageRes& line = mDB.mLanguageResources[static_cast<ulong32>(mLineID)];
        line.mID = mLineID;
        line.mResName = Symbol("bench_line_1.lang");
        LanguageResLocal* local = line.GetOrCreateLocalData(mDB.GetLanguageSelector(), true);
        local->mText = "Hello there. [smiles]";
        local->mPrefix = "ANA";
        mDB.AddToLoadedList();
        mLineChore =
            MakeLineBenchChore("bench_line.chore", "bench_line_1.lang", GetMetaClassDescription<LanguageRes>());
        ObjCacheMgr::Get()->AddObject(LineChoreAddress("bench_empty.anm"), new Animation(),
                                      GetMetaClassDescription<Animation>());
        mAnimationChore =
            MakeLineBenchChore("bench_empty_anim.chore", "bench_empty.anm", GetMetaClassDescription<Animation>());
    }
    ~LineChoreBench()
    {
        PlaybackController::FlushDeleted();
        for (const char* name : {"bench_line.chore", "bench_empty_anim.chore", "bench_empty.anm"})
            ObjCacheMgr::Get()->DropObjectByAddress(LineChoreAddress(name));
        mDB.RemoveFromLoadedList();
    }

    // Starts the chore; hands the resource's controller to `after`, then lets the chore go.
    template <class After>
    static void StartAndRelease(Chore& chore, After&& after)
    {
        Ptr<PlaybackController> controller(PlaybackController::New());
        Ptr<ChoreInst> inst;
        chore.CreateInstance(inst, nullptr, 0, nullptr, controller, true);
        PlaybackController* resource = nullptr;
        PlaybackController::ForEachChildOf(controller.Get(), [&resource](PlaybackController* c) { resource = c; });
        after(resource);
        benchmark::DoNotOptimize(inst.Get());
        RemoveChoreInst(*controller);
        controller = nullptr;
        PlaybackController::FlushDeleted();
    }
};

void BM_LineChoreStart_Engine(benchmark::State& state)
{
    LineChoreBench bench;
    for (auto _ : state)
        LineChoreBench::StartAndRelease(*bench.mLineChore, [&state](PlaybackController* resource) {
            if (resource == nullptr || !resource->mFlags.Test(PlaybackController::eController_Voice))
                state.SkipWithError("the line did not play");
        });
}

void BM_LineChoreStart_HandStart(benchmark::State& state)
{
    LineChoreBench bench;
    for (auto _ : state)
        LineChoreBench::StartAndRelease(*bench.mAnimationChore, [&](PlaybackController* resource) {
            LanguageDB* db = nullptr;
            LanguageRes* line = LanguageDB::FindLanguageRes(bench.mLineID, &db, false);
            if (resource == nullptr || line == nullptr)
            {
                state.SkipWithError("no line or controller");
                return;
            }
            resource->SetPriority(kLineControllerPriority);
            resource->mFlags.Set(PlaybackController::eController_Voice);
            auto* subtitle = new Subtitle;
            subtitle->Setup(Ptr<PlaybackController>(resource), Handle<LanguageRes>::HandleFromName(line->mResName), db);
            if (!AddObjDataAnon(*resource, subtitle))
                delete subtitle;
        });
}
} // namespace

BENCHMARK(BM_LineChoreStart_Engine);
BENCHMARK(BM_LineChoreStart_HandStart);
