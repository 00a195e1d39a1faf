// Lookups and walks of a generated 10,000-node dialog, each beside a plain alternative giving the
// same answer: FindNode, FindNodeByName (a name's first node) and FindChild beside
// std::unordered_map; CollectNodes(22) and FindPath beside a depth-first walk of a plain adjacency
// array of the same graph (same order, same step limit).

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

#include "BenchRandom.h"
#include "DlgBenchSupport.h"

namespace
{
struct DlgLookupFixture
{
    DlgLookupFixture()
    {
        BuildDlgBenchDialog(mDialog, BenchSize(10000));
        for (int32_t i = 0; i < mDialog.GetNumNodes(); ++i)
        {
            DlgNode* node = mDialog.GetNode(i);
            mNodeIDs.push_back(node->mDlgObjID);
            mNodes.emplace(node->mDlgObjID.mID.GetCRC(), node);
            mNames.emplace(node->mName.GetCRC(), node); // keeps the first of a name
            mIndex.emplace(node, static_cast<int32_t>(i));
            Set<DlgChild*> children;
            node->CollectChildren(children);
            for (DlgChild* child : children)
            {
                mChildIDs.push_back(child->mDlgObjID);
                mChildren.emplace(child->mDlgObjID.mID.GetCRC(), child);
            }
        }
        // The adjacency array: per node, the nodes its children's chains start at, then its next.
        mAdjacency.resize(mNodeIDs.size());
        mLinkKeys.resize(mNodeIDs.size());
        DCArray<DlgObjID> linked;
        for (size_t i = 0; i < mNodeIDs.size(); ++i)
        {
            linked.Truncate(0);
            mDialog.GetNode(static_cast<int32_t>(i))->CollectLinkedIDs(linked);
            for (int32_t k = 0; k < linked.GetSize(); ++k)
                if (DlgNode* next = mDialog.FindNode(linked[k]))
                {
                    mAdjacency[i].push_back(mIndex[next]);
                    mLinkKeys[i].push_back(linked[k].mID.GetCRC());
                    mKeyIndex.emplace(linked[k].mID.GetCRC(), mIndex[next]);
                }
        }
        for (int32_t i = 0; i < mDialog.GetFolder(0)->GetNumChildren(); ++i)
            mRoots.push_back(mIndex[mDialog.FindNode(mDialog.GetFolder(0)->GetChild(i)->mLink.mDlgObjID)]);
        BenchRandom random(7);
        for (int i = 0; i < 1024; ++i)
        {
            mOrder.push_back(static_cast<uint32_t>(random.Next(0.0f, 1.0f) * static_cast<float>(mNodeIDs.size())));
            mChildOrder.push_back(
                static_cast<uint32_t>(random.Next(0.0f, 1.0f) * static_cast<float>(mChildIDs.size())));
        }
        mTarget = mNodeIDs[mNodeIDs.size() * 3 / 4];
    }

    Dlg mDialog;
    std::vector<DlgObjID> mNodeIDs, mChildIDs;
    std::unordered_map<uint64_t, DlgNode*> mNodes, mNames;
    std::unordered_map<uint64_t, DlgChild*> mChildren;
    std::unordered_map<DlgNode*, int32_t> mIndex;
    std::vector<std::vector<int32_t>> mAdjacency;
    // The same links as stored ids, resolved through a hash table as the dialog must.
    std::vector<std::vector<uint64_t>> mLinkKeys;
    std::unordered_map<uint64_t, int32_t> mKeyIndex;
    std::vector<int32_t> mRoots;
    std::vector<uint32_t> mOrder, mChildOrder;
    DlgObjID mTarget;
};

DlgLookupFixture& DlgLookupFixtureData()
{
    static DlgLookupFixture sFixture;
    return sFixture;
}

// Looks ids of `ids` up in random order, through `find`.
template <class Find>
void RunDlgLookups(benchmark::State& state, const std::vector<DlgObjID>& ids, const std::vector<uint32_t>& order,
                   Find&& find)
{
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(find(ids[order[i++ & 1023]]));
}

template <class Value>
Value* FindInDlgBenchMap(const std::unordered_map<uint64_t, Value*>& map, uint64_t key)
{
    auto found = map.find(key);
    return found != map.end() ? found->second : nullptr;
}

void BM_DlgFindNode_Engine(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgLookups(state, f.mNodeIDs, f.mOrder, [&](const DlgObjID& id) { return f.mDialog.FindNode(id); });
}

void BM_DlgFindNode_UnorderedMap(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgLookups(state, f.mNodeIDs, f.mOrder,
                  [&](const DlgObjID& id) { return FindInDlgBenchMap(f.mNodes, id.mID.GetCRC()); });
}

// A name's first node, the name taken from a node in random order.
void BM_DlgFindNodeByName_Engine(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgLookups(state, f.mNodeIDs, f.mOrder,
                  [&](const DlgObjID& id) { return f.mDialog.FindNodeByName(f.mNodes[id.mID.GetCRC()]->mName); });
}

void BM_DlgFindNodeByName_UnorderedMap(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgLookups(state, f.mNodeIDs, f.mOrder, [&](const DlgObjID& id) {
        return FindInDlgBenchMap(f.mNames, f.mNodes[id.mID.GetCRC()]->mName.GetCRC());
    });
}

void BM_DlgFindChild_Engine(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgLookups(state, f.mChildIDs, f.mChildOrder, [&](const DlgObjID& id) { return f.mDialog.FindChild(id); });
}

void BM_DlgFindChild_UnorderedMap(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgLookups(state, f.mChildIDs, f.mChildOrder,
                  [&](const DlgObjID& id) { return FindInDlgBenchMap(f.mChildren, id.mID.GetCRC()); });
}

void BM_DlgCollectNodes_Engine(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    DCArray<DlgNode*> nodes;
    for (auto _ : state)
    {
        f.mDialog.CollectNodes(nodes, eDlgNode_AnyNode);
        benchmark::DoNotOptimize(nodes.GetSize());
    }
}

// The depth-first walk of the plain alternatives; pushLinks(at, stack) pushes the node's links
// last first.
template <class PushLinks>
void RunDlgAdjacencyCollect(benchmark::State& state, DlgLookupFixture& f, PushLinks&& pushLinks)
{
    std::vector<DlgNode*> nodes;
    std::vector<int32_t> stack;
    const int32_t limit = f.mDialog.GetStepLimit();
    for (auto _ : state)
    {
        nodes.clear();
        for (int32_t root : f.mRoots)
        {
            stack.assign(1, root);
            int32_t steps = limit;
            while (!stack.empty() && --steps >= 0)
            {
                const int32_t at = stack.back();
                stack.pop_back();
                nodes.push_back(f.mDialog.GetNode(at));
                pushLinks(static_cast<size_t>(at), stack);
            }
        }
        benchmark::DoNotOptimize(nodes.size());
    }
}

void BM_DlgCollectNodes_AdjacencyArray(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgAdjacencyCollect(state, f, [&](size_t at, std::vector<int32_t>& stack) {
        const std::vector<int32_t>& next = f.mAdjacency[at];
        for (size_t k = next.size(); k-- > 0;)
            stack.push_back(next[k]);
    });
}

// The floor of a walk whose links are ids: the adjacency walk, each link resolved by hash.
void BM_DlgCollectNodes_HashedLinks(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgAdjacencyCollect(state, f, [&](size_t at, std::vector<int32_t>& stack) {
        const std::vector<uint64_t>& next = f.mLinkKeys[at];
        for (size_t k = next.size(); k-- > 0;)
        {
            auto found = f.mKeyIndex.find(next[k]);
            if (found != f.mKeyIndex.end())
                stack.push_back(found->second);
        }
    });
}

void BM_DlgFindPath_Engine(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    DCArray<DlgObjID> path;
    for (auto _ : state)
    {
        path.Truncate(0);
        benchmark::DoNotOptimize(f.mDialog.FindPath(path, f.mTarget));
    }
}

// One depth-first path search of the plain alternatives, kept out of line so that an instruction
// count sees one search alone; resolve(at, k) gives the index of node at's k-th link, or -1 when
// it names no node.
template <class Resolve>
[[gnu::noinline]] bool DlgAdjacencyPathOnce(DlgLookupFixture& f, int32_t target, Resolve& resolve,
                                            std::vector<int32_t>& path, std::vector<std::pair<int32_t, size_t>>& frames)
{
    bool found = false;
    int32_t budget = 2 * f.mDialog.GetStepLimit();
    for (size_t r = 0; r < f.mRoots.size() && !found; ++r)
    {
        path.assign(1, f.mRoots[r]);
        frames.assign(1, {f.mRoots[r], 0});
        found = f.mRoots[r] == target;
        while (!found && !frames.empty() && --budget >= 0)
        {
            auto& [at, next] = frames.back();
            if (next >= f.mAdjacency[static_cast<size_t>(at)].size())
            {
                frames.pop_back();
                path.pop_back();
                continue;
            }
            const int32_t to = resolve(static_cast<size_t>(at), next++);
            if (to < 0)
                continue;
            path.push_back(to);
            found = to == target;
            frames.push_back({to, 0});
        }
    }
    return found;
}

template <class Resolve>
void RunDlgAdjacencyPath(benchmark::State& state, DlgLookupFixture& f, Resolve&& resolve)
{
    const int32_t target = f.mIndex[f.mDialog.FindNode(f.mTarget)];
    std::vector<int32_t> path;
    std::vector<std::pair<int32_t, size_t>> frames;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(DlgAdjacencyPathOnce(f, target, resolve, path, frames));
        benchmark::DoNotOptimize(path.size());
    }
}

void BM_DlgFindPath_AdjacencyArray(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgAdjacencyPath(state, f, [&](size_t at, size_t k) { return f.mAdjacency[at][k]; });
}

// The floor of a path search whose links are ids: the adjacency search, each link resolved by hash.
void BM_DlgFindPath_HashedLinks(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    RunDlgAdjacencyPath(state, f, [&](size_t at, size_t k) {
        auto found = f.mKeyIndex.find(f.mLinkKeys[at][k]);
        return found != f.mKeyIndex.end() ? found->second : -1;
    });
}

// The floor of FindPath as the dialog must step: every id reached is looked up as a node and, when
// it is none, as a child, whose link is the one id after it; a node's candidates are its children's
// ids in its child sets' order and then its next. Only the layout is the floor's own: candidates
// flattened per node in advance and hash tables keyed by the id's value, so a node step reads no
// child sets. Same order, same step budget, the same path of ids on success.
//
// Beside it the same floor reading each stepped node's next from the node itself: a dialog keeps
// a node's links nowhere but in the node, so every node step must at least read the node's next
// link there (its children's ids stay flattened in advance, which only favours the floor).
struct DlgPathIdTables
{
    std::unordered_map<uint64_t, int32_t> mNodeIndex;
    std::unordered_map<uint64_t, uint64_t> mChildLink;
    std::vector<std::vector<uint64_t>> mCandidates;
    std::vector<std::vector<uint64_t>> mChildCandidates; // the children's ids alone
    std::vector<const DlgNode*> mNodes;
    std::vector<uint64_t> mRootLinks;
};

DlgPathIdTables MakeDlgPathIdTables(DlgLookupFixture& f)
{
    DlgPathIdTables tables;
    tables.mCandidates.resize(f.mNodeIDs.size());
    tables.mChildCandidates.resize(f.mNodeIDs.size());
    DCArray<DlgObjID> ids;
    for (size_t i = 0; i < f.mNodeIDs.size(); ++i)
    {
        DlgNode* node = f.mDialog.GetNode(static_cast<int32_t>(i));
        tables.mNodeIndex.emplace(node->mDlgObjID.mID.GetCRC(), static_cast<int32_t>(i));
        ids.Truncate(0);
        node->CollectObjectIDs(ids, false);
        for (int32_t k = 0; k < ids.GetSize(); ++k)
            tables.mChildCandidates[i].push_back(ids[k].mID.GetCRC());
        if (!node->mNext.IsNull())
            ids.Push(node->mNext.mDlgObjID);
        for (int32_t k = 0; k < ids.GetSize(); ++k)
            tables.mCandidates[i].push_back(ids[k].mID.GetCRC());
        tables.mNodes.push_back(node);
    }
    for (const DlgObjID& id : f.mChildIDs)
        tables.mChildLink.emplace(id.mID.GetCRC(), f.mDialog.FindChild(id)->mLink.mDlgObjID.mID.GetCRC());
    for (int32_t r = 0; r < f.mDialog.GetNumFolders(); ++r)
        for (int32_t i = 0; i < f.mDialog.GetFolder(r)->GetNumChildren(); ++i)
            tables.mRootLinks.push_back(f.mDialog.GetFolder(r)->GetChild(i)->mLink.mDlgObjID.mID.GetCRC());
    return tables;
}

// Appends what the search steps into from the id; the count appended. kNextFromNode reads a
// node's next from the node instead of from the flattened candidates.
template <bool kNextFromNode>
int32_t AppendDlgPathIdCandidates(const DlgPathIdTables& tables, uint64_t id, std::vector<uint64_t>& flat)
{
    const size_t before = flat.size();
    const auto node = tables.mNodeIndex.find(id);
    if (node != tables.mNodeIndex.end())
    {
        const size_t at = static_cast<size_t>(node->second);
        const std::vector<uint64_t>& candidates = kNextFromNode ? tables.mChildCandidates[at] : tables.mCandidates[at];
        flat.insert(flat.end(), candidates.begin(), candidates.end());
        if (kNextFromNode && !tables.mNodes[at]->mNext.IsNull())
            flat.push_back(tables.mNodes[at]->mNext.mDlgObjID.mID.GetCRC());
    }
    else
    {
        const auto child = tables.mChildLink.find(id);
        if (child != tables.mChildLink.end())
            flat.push_back(child->second);
    }
    return static_cast<int32_t>(flat.size() - before);
}

struct DlgPathIdFrame
{
    int32_t mFirst, mCount, mNext;
};

// One search of the floor, kept out of line so that an instruction count sees one search alone;
// the length of the path found, 0 for none.
template <bool kNextFromNode>
[[gnu::noinline]] size_t DlgPathIdStepsOnce(const DlgPathIdTables& tables, uint64_t target, int32_t budget,
                                            std::vector<uint64_t>& path, std::vector<uint64_t>& flat,
                                            std::vector<DlgPathIdFrame>& frames)
{
    bool found = false;
    for (size_t r = 0; r < tables.mRootLinks.size() && !found && budget >= 0; ++r)
    {
        path.assign(1, tables.mRootLinks[r]);
        found = path[0] == target;
        flat.clear();
        frames.assign(1, DlgPathIdFrame{0, AppendDlgPathIdCandidates<kNextFromNode>(tables, path[0], flat), 0});
        while (!found && !frames.empty())
        {
            DlgPathIdFrame& top = frames.back();
            if (top.mNext >= top.mCount)
            {
                flat.resize(static_cast<size_t>(top.mFirst));
                frames.pop_back();
                if (path.size() > 1)
                    path.pop_back();
                continue;
            }
            const uint64_t id = flat[static_cast<size_t>(top.mFirst + top.mNext++)];
            if (--budget < 0)
                break;
            path.push_back(id);
            found = id == target;
            const int32_t first = static_cast<int32_t>(flat.size());
            if (!found)
                frames.push_back(DlgPathIdFrame{first, AppendDlgPathIdCandidates<kNextFromNode>(tables, id, flat), 0});
        }
    }
    return found ? path.size() : 0;
}

template <bool kNextFromNode>
void RunDlgPathIdSteps(benchmark::State& state)
{
    DlgLookupFixture& f = DlgLookupFixtureData();
    const DlgPathIdTables tables = MakeDlgPathIdTables(f);
    const uint64_t target = f.mTarget.mID.GetCRC();
    std::vector<uint64_t> path, flat;
    std::vector<DlgPathIdFrame> frames;
    size_t foundLength = 0;
    for (auto _ : state)
    {
        foundLength =
            DlgPathIdStepsOnce<kNextFromNode>(tables, target, 2 * f.mDialog.GetStepLimit(), path, flat, frames);
        benchmark::DoNotOptimize(foundLength);
    }
    // The engine's path also holds the dialog and folder ids above the chain.
    DCArray<DlgObjID> enginePath;
    if (!f.mDialog.FindPath(enginePath, f.mTarget) || static_cast<size_t>(enginePath.GetSize()) != foundLength + 2)
        state.SkipWithError("the floor's path differs from the dialog's");
}

void BM_DlgFindPath_IdStepsFloor(benchmark::State& state)
{
    RunDlgPathIdSteps<false>(state);
}

void BM_DlgFindPath_NodeLinksFloor(benchmark::State& state)
{
    RunDlgPathIdSteps<true>(state);
}
} // namespace

BENCHMARK(BM_DlgFindNode_Engine);
BENCHMARK(BM_DlgFindNode_UnorderedMap);
BENCHMARK(BM_DlgFindNodeByName_Engine);
BENCHMARK(BM_DlgFindNodeByName_UnorderedMap);
BENCHMARK(BM_DlgFindChild_Engine);
BENCHMARK(BM_DlgFindChild_UnorderedMap);
BENCHMARK(BM_DlgCollectNodes_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgCollectNodes_AdjacencyArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgCollectNodes_HashedLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgFindPath_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgFindPath_AdjacencyArray)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgFindPath_HashedLinks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgFindPath_IdStepsFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DlgFindPath_NodeLinksFloor)->Unit(benchmark::kMicrosecond);
