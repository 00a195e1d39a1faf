#include "render/frame/FrameGraphDump.h"

#include "render/RenderFrameGraph.h"
#include "render/RenderFrameTargets.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace
{
void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (written > 0)
        out.append(text, std::min<size_t>(static_cast<size_t>(written), sizeof(text) - 1));
}

void AppendTarget(std::string& out, const RenderTargetIDSet::Entry& entry)
{
    if (entry.mID < 0)
        out += "-";
    else
        Append(out, "%d:%d:%d", entry.mID, entry.mMip, entry.mSlice);
}

template <class Record>
void AppendKeys(std::string& out, const Record* newest, const char* label)
{
    std::vector<uint64_t> keys;
    for (const Record* record = newest; record != nullptr; record = record->mpNext)
        keys.push_back(record->mSortKey);
    std::sort(keys.begin(), keys.end());
    Append(out, " %s[", label);
    for (size_t i = 0; i < keys.size(); ++i)
        Append(out, i == 0 ? "%016" PRIX64 : " %016" PRIX64, keys[i]);
    out += "]";
}

void DumpView(std::string& out, const RenderView& view, int32_t depth)
{
    out.append(static_cast<size_t>(depth) * 2, ' ');
    Append(out, "view \"%s\" kind=%d enabled=%u types=%08X%08X entries=%u deps=%u\n", view.mpName,
           view.mParams.mViewKind, view.mParams.mbEnabled, view.mPassTypeBits[1], view.mPassTypeBits[0],
           view.mEntries.mCount, view.mTargetDependencies.mCount);
    for (const RenderViewEntry* entry = view.mEntries.mpHead; entry != nullptr; entry = entry->mpNext)
    {
        if (entry->mEntryKind == RenderViewEntry::eKind_SubView)
        {
            const auto* link = static_cast<const RenderSubViewLink*>(entry);
            if (link->mpView != nullptr && link->mpView != &view)
                DumpView(out, *link->mpView, depth + 1);
            continue;
        }
        const auto& pass = *static_cast<const RenderPass*>(entry);
        const RenderPassParams& params = pass.mParams;
        out.append(static_cast<size_t>(depth) * 2 + 2, ' ');
        Append(out, "pass \"%s\" type=%d state=%d targets=", pass.mpName, params.mPassType, params.mStateMode);
        if (params.mbBackBuffer != 0)
            out += "bb";
        else
        {
            for (const RenderTargetIDSet::Entry& target : params.mTargets.mColor)
            {
                AppendTarget(out, target);
                out += ",";
            }
            AppendTarget(out, params.mTargets.mDepth);
        }
        Append(out, " size=%dx%d clear=%u%u%u%u masks=%X/%X enabled=%u draws=%u dispatches=%u", pass.mWidth,
               pass.mHeight, params.mbClearColor, params.mbClearDepth, params.mbClearStencil,
               params.mbClearOnTargetChange, params.mRequiredPassTypes, params.mAnyPassTypes, params.mbEnabled,
               pass.mRecords.mDrawCount, pass.mRecords.mDispatchCount);
        AppendKeys(out, pass.mRecords.mpDispatches, "dispatch");
        AppendKeys(out, pass.mRecords.mpDraws, "draw");
        out += "\n";
    }
}
} // namespace

std::string DumpFrameGraph(const RenderFrameGraph& graph)
{
    std::string out;
    for (const RenderView* view = graph.GetViews().mpHead; view != nullptr; view = view->mpNextInFrame)
        DumpView(out, *view, 0);
    return out;
}

std::string DumpFrameTargets(const RenderFrameTargets& targets)
{
    std::string out;
    for (const RenderFrameTargets::Node* node = targets.GetFirstTarget(); node != nullptr; node = node->mpNext)
        Append(out, "target %d \"%s\" size=%dx%d array=%d mips=%d\n", node->mID,
               node->mpName != nullptr ? node->mpName : "", node->mDesc.mWidth, node->mDesc.mHeight,
               node->mDesc.mArraySize, node->mDesc.mMipCount);
    return out;
}
