#include "app/platform/SystemMessageBase.h"

#include <cstring>
#include <new>

SystemMessageBase::SystemMessageBase(int32_t id, int32_t firstSetting, float secondSetting, int32_t thirdSetting)
    : mID(id), mFirstSetting(firstSetting), mSecondSetting(secondSetting), mThirdSetting(thirdSetting)
{
}

SystemMessageBase::~SystemMessageBase()
{
    for (auto& entry : mTexts)
        delete[] entry.second;
    mTexts.clear();
}

const char* SystemMessageBase::GetText(int32_t key) const
{
    const auto found = mTexts.find(key);
    return found != mTexts.end() ? found->second : nullptr;
}

bool SystemMessageBase::SetText(int32_t key, const char* text)
{
    char* copy = nullptr;
    if (text != nullptr)
    {
        const size_t size = std::strlen(text) + 1;
        copy = new (std::nothrow) char[size];
        if (copy == nullptr)
            return false;
        std::memcpy(copy, text, size);
    }
    const auto found = mTexts.find(key);
    if (found != mTexts.end())
    {
        delete[] found->second;
        if (copy != nullptr)
            found->second = copy;
        else
            mTexts.erase(found);
        return true;
    }
    if (copy != nullptr)
        mTexts[key] = copy;
    return true;
}
