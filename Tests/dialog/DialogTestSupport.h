#pragma once

// What the legacy dialog tests share: resources written and read through complete meta streams,
// and small resources built with the resource's own editing operations.

#include <cstring>
#include <filesystem>
#include <fstream>

#include "dialog/DialogResource.h"
#include "support/MetaStreamTestSupport.h"

namespace DialogTest
{
// Offset of the default section in a complete stream.
inline size_t DefaultSectionOffset(const Bytes& stream)
{
    return 20 + 12 * static_cast<size_t>(ReadU32(stream, 16));
}

inline void PatchI32(Bytes& stream, size_t sectionOffset, int32_t value)
{
    std::memcpy(stream.data() + DefaultSectionOffset(stream) + sectionOffset, &value, 4);
}

// A file of game data holding the bytes, as the engine's writer made them.
inline void WriteBytesFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <class T>
size_t StoreSize(const DialogResource& resource)
{
    return resource.StoreOf<T>().size();
}

inline size_t ElementCount(const DialogResource& r)
{
    return StoreSize<DialogDialog>(r) + StoreSize<DialogBranch>(r) + StoreSize<DialogItem>(r) +
           StoreSize<DialogExchange>(r) + StoreSize<DialogLine>(r) + StoreSize<DialogText>(r);
}

inline std::vector<int32_t> Keys(const DArray<int>& list)
{
    return std::vector<int32_t>(list.mpStorage, list.mpStorage + list.mSize);
}

// One dialog with its START branch holding one choice item, one exchange and two lines.
struct SmallDialog
{
    explicit SmallDialog(DialogResource& r)
    {
        mpDialog = r.CreateDialog();
        mpBranch = mpDialog->GetStartBranch();
        mpItem = mpBranch->AddItem();
        mpExchange = mpItem->AddExchange();
        mpFirstLine = mpExchange->AddLine();
        mpSecondLine = mpExchange->AddLine();
    }
    DialogDialog* mpDialog;
    DialogBranch* mpBranch;
    DialogItem* mpItem;
    DialogExchange* mpExchange;
    DialogLine* mpFirstLine;
    DialogLine* mpSecondLine;
};
} // namespace DialogTest
