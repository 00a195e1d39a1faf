// The records made per controller or per offered pose come from the size-class pools, whether made
// by the engine or through their descriptions, and go back there when deleted.

#include <gtest/gtest.h>

#include "animation/SkeletonPoseCompoundValue.h"
#include "animation/compressed/CompressedSkeletonPoseKeys.h"
#include "core/memory/ObjectPool.h"

namespace
{

struct PooledRecordCase
{
    const char* mName;
    size_t mSize;
    MetaClassDescription* (*mDescription)();
    void* (*mMake)();
    void (*mDelete)(void*);
};

const PooledRecordCase kPooledRecords[] = {
    {"SkeletonPoseCompoundValue", sizeof(SkeletonPoseCompoundValue),
     &GetMetaClassDescription<SkeletonPoseCompoundValue>,
     [] { return static_cast<void*>(SkeletonPoseCompoundValue::Create(Symbol("SkeletonPose"), nullptr)); },
     [](void* p) { delete static_cast<AnimationValueInterfaceBase*>(static_cast<SkeletonPoseCompoundValue*>(p)); }},
    {"CompressedSkeletonPoseContext", sizeof(CompressedSkeletonPoseContext),
     &GetMetaClassDescription<CompressedSkeletonPoseContext>,
     [] { return static_cast<void*>(new CompressedSkeletonPoseContext()); },
     [](void* p) { delete static_cast<CompressedSkeletonPoseContext*>(p); }},
};

TEST(PoseRecordPoolsTest, PoseRecordsLiveInTheSizeClassPools)
{
    EXPECT_LE(sizeof(CompressedSkeletonPoseContext), 64u);
    for (const PooledRecordCase& c : kPooledRecords)
    {
        SCOPED_TRACE(c.mName);
        ObjectPool* pool = FindPoolForSize(c.mSize);
        ASSERT_NE(pool, nullptr);
        const uint64_t before = pool->GetUsedBytes();
        const uint64_t block = static_cast<uint64_t>(pool->GetElementSize());

        void* made = c.mMake();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(pool->GetUsedBytes(), before + block);
        c.mDelete(made);
        EXPECT_EQ(pool->GetUsedBytes(), before);

        MetaClassDescription* description = c.mDescription();
        ASSERT_NE(description, nullptr);
        void* described = description->New();
        ASSERT_NE(described, nullptr);
        EXPECT_EQ(pool->GetUsedBytes(), before + block);
        description->Delete(described);
        EXPECT_EQ(pool->GetUsedBytes(), before);
    }
}

} // namespace
