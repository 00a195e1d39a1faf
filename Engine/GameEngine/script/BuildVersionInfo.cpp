#include "script/BuildVersionInfo.h"

#include <cstring>

namespace
{
struct BuildVersionList
{
    char buffer[kBuildVersionBufferBytes] = {};
    size_t used = 0;
    int32_t offsets[kMaxBuildVersionTexts] = {};
    int32_t count = 0;
};

BuildVersionList& GetBuildVersionList()
{
    static BuildVersionList sList;
    return sList;
}
} // namespace

bool AddBuildVersionInfo(const String& text)
{
    BuildVersionList& list = GetBuildVersionList();
    const size_t length = text.length();
    if (length == 0 || list.count >= kMaxBuildVersionTexts || list.used + length + 1 > kBuildVersionBufferBytes)
        return false;
    for (int32_t i = 0; i < list.count; ++i)
        if (std::strcmp(list.buffer + list.offsets[i], text.c_str()) == 0)
            return false;
    list.offsets[list.count++] = static_cast<int32_t>(list.used);
    std::memcpy(list.buffer + list.used, text.c_str(), length + 1);
    list.used += length + 1;
    return true;
}

int32_t GetBuildVersionInfoCount()
{
    return GetBuildVersionList().count;
}

const char* GetBuildVersionInfo(int32_t index)
{
    BuildVersionList& list = GetBuildVersionList();
    if (index < 0 || index >= list.count)
        return nullptr;
    return list.buffer + list.offsets[index];
}

void ClearBuildVersionInfo()
{
    GetBuildVersionList() = BuildVersionList();
}
