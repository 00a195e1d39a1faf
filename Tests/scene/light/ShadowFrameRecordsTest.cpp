// Finding a cinematic rig's shadow among the frame's rig shadow records: only a record whose map was
// drawn this frame answers.

#include <gtest/gtest.h>

#include "scene/light/CinematicLightRig.h"
#include "scene/light/ShadowFrameRecords.h"

namespace
{

TEST(ShadowFrameRecordsTest, OnlyTheRigsDrawnRecordAnswers)
{
    CinematicLightRig drawn;
    CinematicLightRig undrawn;
    CinematicLightRig absent;
    RigShadowRecord records[2];
    records[0].mpRig = &undrawn; // its map was not drawn: target -1
    records[1].mpRig = &drawn;
    records[1].mShadowTarget = 7;
    EXPECT_EQ(FindDrawnRigShadow(records, 2, &drawn), &records[1]);
    EXPECT_EQ(FindDrawnRigShadow(records, 2, &undrawn), nullptr);
    EXPECT_EQ(FindDrawnRigShadow(records, 2, &absent), nullptr);
    EXPECT_EQ(FindDrawnRigShadow(records, 1, &drawn), nullptr) << "the count bounds the search";
    EXPECT_EQ(FindDrawnRigShadow(nullptr, 2, &drawn), nullptr);
    EXPECT_EQ(FindDrawnRigShadow(records, 2, nullptr), nullptr);
}

} // namespace
