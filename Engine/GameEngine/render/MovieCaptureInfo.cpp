#include "render/MovieCaptureInfo.h"

#include <cstddef>

#include "meta/MetaDescriptionTables.h"
#include "meta/MetaTypeRegistration.h"

namespace
{
constexpr int32_t kMovieCapturePosition = 129;

// Operation 4: nothing to do.
int32_t MovieCaptureNoName4(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    return eMetaOp_Succeed;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void DescribeMovieCaptureInfo(MetaClassDescription* d)
{
    static MetaMemberDescription sMembers[2];
    static MetaOperationDescription sOperations[1];
    BeginDescription<MovieCaptureInfo>(d, "MovieCaptureInfo");
    AddMemberRows(d, sMembers,
                  {
                      {"mFPS", offsetof(MovieCaptureInfo, mFPS), &GetMetaClassDescription<int32_t>},
                      {"mCType", offsetof(MovieCaptureInfo, mCType),
                       &GetMetaClassDescription<MovieCaptureInfo::EnumCompressorType>},
                  });
    AddOperationRows(d, sOperations, {{eMetaOpId_NoName4, &MovieCaptureNoName4, nullptr}});
}
#pragma GCC diagnostic pop

const MetaRegistrationRow kMovieCaptureGetters[] = {
    {kMovieCapturePosition, &DescribeMetaType<MovieCaptureInfo>},
};
} // namespace

META_DESCRIPTION_GETTER(MovieCaptureInfo, &DescribeMovieCaptureInfo)

void ContributeMovieCaptureMetaTypes()
{
    ContributeMetaRegistrationRows(MetaRegistrationStage::DescriptionGetters, kMovieCaptureGetters);
}
