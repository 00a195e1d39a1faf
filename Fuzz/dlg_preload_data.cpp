// libFuzzer target of dialog preload data as a dialog asks for it: the first 13 bytes give a
// request (delay, window and a start second as floats, then a flag byte: bit 0 the scene clock), the
// rest is read as a meta stream holding one "preloadpackagertd" package. A package that reads is
// asked to preload from every object it names (its resource lists and start offsets) and from one
// it does not, at the fuzzed times; NaN, infinite and negative times must neither queue a resource
// at a time that is no time nor fail. With DLG_PRELOAD_DATA_FUZZ_SEEDS=<folder> set, seeds are
// first written there by the engine's writer.

#include "FuzzSupport.h"
#include "dlg/DlgStartUp.h"
#include "resources/preload/PreloadPackage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
using DialogData = PreloadPackage::RuntimeDataDialog;
constexpr size_t kDlgPreloadRequestBytes = 13;

struct DlgPreloadFuzzRequest
{
    float mDelay = 0.0f;
    float mWindow = 0.0f;
    float mStart = 0.0f;
    uint8_t mFlags = 0;
};

void WriteDlgPreloadSeeds(const char* folder)
{
    DialogData data;
    for (int32_t chain = 0; chain < 3; ++chain)
    {
        DialogData::DlgObjIdAndResourceVector* vector = data.mDialogResourceVectors.AddDefault();
        vector->mID = DlgObjID(Symbol(("chain" + std::to_string(chain)).c_str()));
        for (int32_t i = 0; i < 4 * chain; ++i)
        {
            DialogData::DialogResourceInfo* info = vector->mVector.AddDefault();
            info->mResourceKey.mResourceName = Symbol(("seen" + std::to_string(i) + ".prop").c_str());
            info->mResourceKey.mMetaClassDescriptionCrc = Symbol("PropertySet").GetCRC();
            info->mResourceSeenTimes.mfEarliest = 0.75f * static_cast<float>(i);
            info->mResourceSeenTimes.mfLatest = 0.75f * static_cast<float>(i) + 2.0f;
        }
        DialogData::DlgObjIdAndStartNodeOffset* start = data.mStartNodeOffsets.AddDefault();
        start->mID = DlgObjID(Symbol(("node" + std::to_string(chain)).c_str()));
        start->mOffset.mStartNodeChain = vector->mID;
        start->mOffset.fStartTimeSeconds = 1.5f * static_cast<float>(chain);
        start->mOffset.mfMinDurationToPreload = 1.0f;
    }
    const Ptr<DataStream> package = WriteFuzzObject(data);
    std::vector<uint8_t> bytes(kDlgPreloadRequestBytes, 0);
    const float request[3] = {0.5f, 4.0f, 0.0f};
    std::memcpy(bytes.data(), request, sizeof(request));
    const std::vector<uint8_t> stored = StreamBytes(package);
    bytes.insert(bytes.end(), stored.begin(), stored.end());
    WriteSeedBytes(folder, 0, ".bin", bytes);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartFuzzEngine(&StartUpToDlg);
    if (const char* folder = std::getenv("DLG_PRELOAD_DATA_FUZZ_SEEDS"))
        WriteDlgPreloadSeeds(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kDlgPreloadRequestBytes)
        return 0;
    DlgPreloadFuzzRequest request;
    std::memcpy(&request.mDelay, data, sizeof(float));
    std::memcpy(&request.mWindow, data + 4, sizeof(float));
    std::memcpy(&request.mStart, data + 8, sizeof(float));
    request.mFlags = data[12];
    DialogData package;
    if (!ReadFuzzObject(FuzzInputStream(data + kDlgPreloadRequestBytes, size - kDlgPreloadRequestBytes), package))
        return 0;
    const bool sceneClock = (request.mFlags & 1) != 0;
    PreloadPackage::ClearRecentDialogs();
    for (int32_t i = 0; i < package.mDialogResourceVectors.GetSize(); ++i)
        package.PreloadDialog(package.mDialogResourceVectors[i].mID, request.mDelay, request.mWindow, 0, false, false,
                              sceneClock);
    for (int32_t i = 0; i < package.mStartNodeOffsets.GetSize(); ++i)
    {
        package.mStartNodeOffsets[i].mOffset.fStartTimeSeconds += request.mStart;
        package.PreloadDialog(package.mStartNodeOffsets[i].mID, request.mDelay, request.mWindow, 0, false, false,
                              sceneClock);
    }
    package.PreloadDialog(DlgObjID(Symbol("not in the package")), request.mDelay, request.mWindow, 0, false, false,
                          sceneClock);
    return 0;
}
