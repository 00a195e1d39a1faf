#include <gtest/gtest.h>

#include "ObjCacheTestSupport.h"
#include "resources/StaleRecordCollector.h"

namespace
{
using Info = HandleObjectInfo;

struct Dlg
{
    int32_t mValue = 0;
};
} // namespace

template <>
struct MetaTypeName<Dlg>
{
    static constexpr const char* kName = "Dlg";
};

namespace
{
class StaleRecordCollectorTest : public ObjCacheTest
{
};

TEST_F(StaleRecordCollectorTest, DecidesUnloadAndRemovalPerRecord)
{
    const int32_t batch = Info::smCurrentPreloadBatch.load();
    const struct
    {
        const char* why;
        bool dlg;
        int32_t age;
        uint32_t extraFlags;
        uint32_t clearedFlags;
        int32_t preloadBatch;
        bool keepHandle;
        int32_t minAge;
        bool onlyDoneBatches;
        bool unloaded;
        bool removed;
    } cases[] = {
        {"old and only listed: unloaded and unlisted", false, 10, 0, 0, 0, false, 5, false, true, true},
        {"touched this frame keeps its object", false, 0, 0, 0, 0, true, 1, false, false, false},
        {"embedded owner of another type stays", false, 10, Info::eFlag_EmbeddedRegistered, 0, 0, true, 5, false, false,
         false},
        {"embedded owner dialog graph goes", true, 10, Info::eFlag_EmbeddedRegistered, 0, 0, true, 5, false, true,
         false},
        {"non-purgable neither unloaded nor removed", false, 10, Info::eFlag_NonPurgable, 0, 0, false, 5, false, false,
         false},
        {"too young but not marked loaded is still unlisted", false, 0, 0, Info::eFlag_Loaded, 0, false, 5, false,
         false, true},
        {"current preload batch stays with the flag", false, 10, 0, 0, batch, true, 5, true, false, false},
        {"older preload batch goes with the flag", false, 10, 0, 0, batch - 1, true, 5, true, true, false},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string name = "case" + std::to_string(n++);
        HandleBase handle = AddLoaded(name.c_str(), c.dlg ? GetMetaClassDescription<Dlg>() : ItemType(), c.age);
        Info* record = handle.GetHandleObjectInfo();
        record->AddFlags(c.extraFlags);
        record->mFlags &= ~c.clearedFlags;
        record->mPreloadBatch = c.preloadBatch;
        void* object = record->GetObject();
        HandleBase kept = c.keepHandle ? handle : HandleBase();
        handle.Clear();

        StaleRecordCollector collector{c.minAge, c.onlyDoneBatches};
        const int32_t action = StaleRecordCollector::Visit(record, &collector);
        EXPECT_EQ(record->GetObject() == nullptr, c.unloaded) << c.why;
        EXPECT_EQ(action == HandleObjectInfoTable::eWalk_EraseContinue, c.removed) << c.why;
        EXPECT_NE(object, nullptr) << c.why;
    }
}
} // namespace
