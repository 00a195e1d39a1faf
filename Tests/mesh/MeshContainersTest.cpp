// The containers of the mesh render object and their descriptions: names, members and operations,
// the New defaults of the records, the array slots (growth, bounds, resets, resize), the mesh-list
// equality, the texture-override maps' element names and the set of collected meshes.

#include "mesh/MeshContainers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/HandleLockDescriber.h"
#include "support/MetaStreamTestSupport.h"
#include "support/MetaTestSupport.h"

namespace
{
using TextureKeyMap = Map<int, Handle<QXTexture>, std::less<int>>;
using TextureNameMap = Map<Symbol, Handle<QXTexture>, std::less<Symbol>>;
using MeshSet = Set<D3DMesh*, std::less<D3DMesh*>>;

std::string NameOf(MetaClassDescription* d)
{
    return d->GetName().c_str();
}

TEST(MeshContainersTest, ContainersAreNamedAndDescribedByFamily)
{
    struct Row
    {
        MetaClassDescription* (*mpGetter)();
        const char* mpName;
        std::vector<std::string> mMembers;
        std::vector<int32_t> mOperations;
    };
    const std::vector<std::string> arrayMembers = {"Baseclass_ContainerInterface", "mSize", "mCapacity"};
    const std::vector<int32_t> arrayOperations = {74, 75, 15, 9, 10, 23, 54};
    const Row rows[] = {
        {&GetMetaClassDescription<DCArray<MeshInstance>>, "DCArray<RenderObject_Mesh::MeshInstance>", arrayMembers,
         arrayOperations},
        {&GetMetaClassDescription<DCArray<MeshLODInstance>>, "DCArray<RenderObject_Mesh::MeshLODInstance>",
         arrayMembers, arrayOperations},
        {&GetMetaClassDescription<DCArray<MeshTriangleSetInstance>>, "DCArray<RenderObject_Mesh::TriangleSetInstance>",
         arrayMembers, arrayOperations},
        {&GetMetaClassDescription<DCArray<MeshTextureInstance>>, "DCArray<RenderObject_Mesh::TextureInstance>",
         arrayMembers, arrayOperations},
        {&GetMetaClassDescription<DCArray<MeshBonePaletteInstance>>, "DCArray<RenderObject_Mesh::BonePaletteInstance>",
         arrayMembers, arrayOperations},
        {&GetMetaClassDescription<DCArray<MeshVertexStateInstance>>,
         "DCArray<RenderObject_Mesh::MeshVertexStateInstance>", arrayMembers, arrayOperations},
        {&GetMetaClassDescription<DCArray<MeshVertexAnimationInstance>>,
         "DCArray<RenderObject_Mesh::VertexAnimationInstance>", arrayMembers, arrayOperations},
        {&GetMetaClassDescription<DCArray<MeshLegacyTextureAnimatedValues>>,
         "DCArray<RenderObject_Mesh::LegacyTextureAnimatedValues>", arrayMembers, arrayOperations},
        {&GetMetaClassDescription<DCArray<QXLightEnvGroupInstance>>, "DCArray<QXLightEnvGroupInstance>", arrayMembers,
         arrayOperations},
        {&GetMetaClassDescription<DCArray<QXMaterialInstance>>, "DCArray<QXMaterialInstance>", arrayMembers,
         arrayOperations},
        {&GetMetaClassDescription<DCArray<QXMaterialTransformInstance>>, "DCArray<QXMaterialTransformInstance>",
         arrayMembers, arrayOperations},
        {&GetMetaClassDescription<TextureKeyMap>,
         "Map<int,Handle<QXTexture>,less<int>>",
         {"Baseclass_ContainerInterface"},
         {74, 75, 15, 9}},
        {&GetMetaClassDescription<TextureNameMap>,
         "Map<Symbol,Handle<QXTexture>,less<Symbol>>",
         {"Baseclass_ContainerInterface"},
         {74, 75, 15, 9}},
        {&GetMetaClassDescription<MeshSet>,
         "Set<D3DMesh*__ptr64,less<D3DMesh*__ptr64>>",
         {"Baseclass_ContainerInterface"},
         {74, 75, 9}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mpName);
        MetaClassDescription* d = row.mpGetter();
        ASSERT_TRUE(d->IsInitialised());
        EXPECT_EQ(NameOf(d), row.mpName);
        EXPECT_EQ(FindMetaClassDescription(Symbol(row.mpName)), d) << "registered at start-up";
        EXPECT_EQ(d->mFlags & 0x100u, 0x100u);
        EXPECT_EQ(MemberNames(d), row.mMembers);
        EXPECT_EQ(d->mpFirstMember->mFlags & MetaMemberDescription::eFlag_BaseClass,
                  uint32_t{MetaMemberDescription::eFlag_BaseClass});
        EXPECT_EQ(OperationIds(d), row.mOperations);
        ASSERT_NE(d->mpVTable, nullptr);
        EXPECT_NE(d->mpVTable->mpNew, nullptr);
        EXPECT_NE(d->mpVTable->mpDestroy, nullptr);
    }
    // The mixers have one owner: their array cannot be copied through its description.
    EXPECT_EQ(GetMetaClassDescription<DCArray<MeshVertexAnimationInstance>>()->mpVTable->mpCopyConstruct, nullptr);
    EXPECT_NE(GetMetaClassDescription<DCArray<QXLightEnvGroupInstance>>()->mpVTable->mpCopyConstruct, nullptr);
}

TEST(MeshContainersTest, OnlyTheMeshInstanceDescribesMembers)
{
    MetaClassDescription* mesh = GetMetaClassDescription<MeshInstance>();
    EXPECT_EQ(NameOf(mesh), "RenderObject_Mesh::MeshInstance");
    EXPECT_EQ(MemberNames(mesh),
              (std::vector<std::string>{"mhD3DMesh", "mhSceneProperties", "mBoundingSphere", "mBoundingBox", "mLODs",
                                        "mVertexAnimationInstances", "mbDeformable", "mbVisible"}));
    const MetaMemberDescription* m = mesh->mpFirstMember;
    MetaClassDescription* types[] = {GetMetaClassDescription<Handle<D3DMesh>>(),
                                     GetMetaClassDescription<HandleLock<PropertySet>>(),
                                     GetMetaClassDescription<Sphere>(),
                                     GetMetaClassDescription<BoundingBox>(),
                                     GetMetaClassDescription<DCArray<MeshLODInstance>>(),
                                     GetMetaClassDescription<DCArray<MeshVertexAnimationInstance>>(),
                                     GetMetaClassDescription<bool>(),
                                     GetMetaClassDescription<bool>()};
    for (MetaClassDescription* type : types)
    {
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->mpMemberDesc, type) << m->mpName;
        EXPECT_EQ(m->mFlags, 0u) << m->mpName;
        m = m->mpNextMember;
    }
    EXPECT_EQ(OperationIds(mesh), std::vector<int32_t>{});

    MetaClassDescription* bare[] = {GetMetaClassDescription<MeshLODInstance>(),
                                    GetMetaClassDescription<MeshTriangleSetInstance>(),
                                    GetMetaClassDescription<MeshTextureInstance>(),
                                    GetMetaClassDescription<MeshBonePaletteInstance>(),
                                    GetMetaClassDescription<MeshVertexAnimationInstance>(),
                                    GetMetaClassDescription<MeshVertexStateInstance>(),
                                    GetMetaClassDescription<MeshLegacyTextureAnimatedValues>(),
                                    GetMetaClassDescription<QXLightEnvGroupInstance>(),
                                    GetMetaClassDescription<QXMaterialInstance>(),
                                    GetMetaClassDescription<QXMaterialTransformInstance>()};
    for (MetaClassDescription* d : bare)
    {
        SCOPED_TRACE(NameOf(d));
        EXPECT_EQ(FindMetaClassDescription(d->GetName()), d);
        EXPECT_EQ(d->mpFirstMember, nullptr);
        EXPECT_EQ(OperationIds(d), std::vector<int32_t>{});
        ASSERT_NE(d->mpVTable, nullptr);
        EXPECT_NE(d->mpVTable->mpNew, nullptr);
        EXPECT_NE(d->mpVTable->mpDelete, nullptr);
        EXPECT_NE(d->mpVTable->mpConstruct, nullptr);
        EXPECT_NE(d->mpVTable->mpDestroy, nullptr);
    }
}

// New through a description gives the record's defaults.
template <class T>
T* NewThroughDescription()
{
    return static_cast<T*>(GetMetaClassDescription<T>()->mpVTable->mpNew());
}
template <class T>
void DeleteThroughDescription(T* p)
{
    GetMetaClassDescription<T>()->mpVTable->mpDelete(p);
}

TEST(MeshContainersTest, NewGivesTheRecordDefaults)
{
    MeshInstance* mesh = NewThroughDescription<MeshInstance>();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->mbVisible);
    EXPECT_EQ(mesh->mLightmapScale, 6.0f);
    EXPECT_EQ(mesh->mLineParams[13], -1);
    DeleteThroughDescription(mesh);

    MeshTriangleSetInstance* set = NewThroughDescription<MeshTriangleSetInstance>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mFlags, 511u);
    EXPECT_EQ(set->mBatchBufferRef.mPage, -1);
    EXPECT_TRUE(set->mRenderState == kDefaultRenderStateBlock);
    DeleteThroughDescription(set);

    QXLightEnvGroupInstance* group = NewThroughDescription<QXLightEnvGroupInstance>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->mGroup, -2);
    EXPECT_EQ(group->mSlots[3].mShadowChannel, -1);
    DeleteThroughDescription(group);

    QXMaterialTransformInstance* transform = NewThroughDescription<QXMaterialTransformInstance>();
    ASSERT_NE(transform, nullptr);
    for (uint32_t word : transform->mWords)
        EXPECT_EQ(word, 0u);
    DeleteThroughDescription(transform);

    MeshLegacyTextureAnimatedValues* legacy = NewThroughDescription<MeshLegacyTextureAnimatedValues>();
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->mChannels[2], 1.0f);
    EXPECT_EQ(legacy->mVisible, 1);
    DeleteThroughDescription(legacy);

    auto* list = static_cast<DCArray<QXLightEnvGroupInstance>*>(
        GetMetaClassDescription<DCArray<QXLightEnvGroupInstance>>()->mpVTable->mpNew());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSize(), 0);
    EXPECT_EQ(list->mCapacity, 0);
    GetMetaClassDescription<DCArray<QXLightEnvGroupInstance>>()->mpVTable->mpDelete(list);

    // The mesh data's batch: every index -1 but the adjacency start.
    QXMeshBatch* batch = NewThroughDescription<QXMeshBatch>();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->mTextureIndices.mIndex[0], -1);
    EXPECT_EQ(batch->mTextureIndices.mIndex[1], -1);
    EXPECT_EQ(batch->mMaterialIndex, -1);
    EXPECT_EQ(batch->mBonePaletteIndex, -1);
    EXPECT_EQ(batch->mLocalTransformIndex, -1);
    EXPECT_EQ(batch->mAdjacencyStartIndex, 0u);
    EXPECT_EQ(batch->mNumPrimitives, 0u);
    DeleteThroughDescription(batch);
}

// ---- array slots ---------------------------------------------------------------------------------

TEST(MeshContainersTest, AddElementGrowsByTheCapacityFromFour)
{
    DCArray<QXLightEnvGroupInstance> groups;
    const int32_t expected[] = {4, 4, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t capacity : expected)
    {
        groups.AddElement(groups.GetSize(), nullptr, nullptr, nullptr);
        EXPECT_EQ(groups.mCapacity, capacity) << "after " << groups.GetSize() << " elements";
    }
    EXPECT_EQ(groups.GetSize(), 9);
    EXPECT_EQ(groups[8].mGroup, -2);

    const QXLightEnvGroupInstance* block = groups.mpStorage;
    EXPECT_TRUE(groups.AddCapacity(0));
    EXPECT_EQ(groups.mpStorage, block);
    EXPECT_EQ(groups.mCapacity, 16);
    EXPECT_EQ(groups.GetSize(), 9);
}

TEST(MeshContainersTest, CopyAssignmentKeepsTheLargerBlock)
{
    DCArray<QXMaterialTransformInstance> big;
    ASSERT_TRUE(big.AddCapacity(16));
    DCArray<QXMaterialTransformInstance> two;
    two.AddDefault()->mWords[0] = 7;
    two.AddDefault()->mWords[12] = 9;
    big = two;
    EXPECT_EQ(big.mCapacity, 16);
    ASSERT_EQ(big.GetSize(), 2);
    EXPECT_EQ(big[0].mWords[0], 7u);
    EXPECT_EQ(big[1].mWords[12], 9u);

    DCArray<QXLightEnvGroupInstance> groups;
    ASSERT_TRUE(groups.AddCapacity(16));
    DCArray<QXLightEnvGroupInstance> source;
    source.AddDefault()->mGroup = 1;
    source.AddDefault()->mGroup = 2;
    groups = source;
    EXPECT_EQ(groups.mCapacity, 16);
    ASSERT_EQ(groups.GetSize(), 2);
    EXPECT_EQ(groups[1].mGroup, 2);
}

TEST(MeshContainersTest, RemoveAndSetStayInsideTheArray)
{
    DCArray<QXLightEnvGroupInstance> groups;
    groups.RemoveElement(0); // empty: nothing happens
    EXPECT_EQ(groups.GetSize(), 0);
    for (int32_t i = 0; i < 3; ++i)
        groups.AddDefault()->mGroup = i;
    groups.RemoveElement(0);
    ASSERT_EQ(groups.GetSize(), 2);
    EXPECT_EQ(groups[0].mGroup, 1);
    EXPECT_EQ(groups[1].mGroup, 2);

    // A null value resets the element to its default: group -2, four empty slots.
    groups[1].mSlots[0].mShadowChannel = 3;
    groups[1].mCount = 2;
    groups.SetElement(1, nullptr, nullptr, nullptr);
    EXPECT_EQ(groups[1].mGroup, -2);
    EXPECT_EQ(groups[1].mCount, 0u);
    for (const QXLightEnvGroupInstance::Slot& slot : groups[1].mSlots)
        EXPECT_EQ(slot.mShadowChannel, -1);

    // Indexes outside the array are refused.
    QXLightEnvGroupInstance value;
    value.mGroup = 5;
    for (int32_t index : {-1, 2, 40})
    {
        groups.SetElement(index, nullptr, &value, nullptr);
        groups.RemoveElement(index < 0 ? index : -index);
    }
    groups.AddElement(3, nullptr, &value, nullptr);
    groups.AddElement(-1, nullptr, &value, nullptr);
    ASSERT_EQ(groups.GetSize(), 2);
    EXPECT_EQ(groups[0].mGroup, 1);
    EXPECT_EQ(groups[1].mGroup, -2);
    groups.AddElement(1, nullptr, &value, nullptr);
    ASSERT_EQ(groups.GetSize(), 3);
    EXPECT_EQ(groups[1].mGroup, 5);
    EXPECT_EQ(groups[2].mGroup, -2);
}

// Resize constructs the elements it adds: what an element left in the block is never read.
TEST(MeshContainersTest, ResizeConstructsTheNewElements)
{
    DCArray<MeshLODInstance> lods;
    ContainerInterface& generic = lods;
    ASSERT_TRUE(generic.Resize(3));
    for (int32_t i = 0; i < 3; ++i)
    {
        lods[i].mLineVertexLayout[0].mSemantic = 77;
        lods[i].mVertexStateIndex = 5;
    }
    ASSERT_TRUE(generic.Resize(0));
    EXPECT_EQ(lods.mCapacity, 3);
    ASSERT_TRUE(generic.Resize(3));
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(lods[i].mLineVertexLayout[0].mSemantic, -1);
        EXPECT_EQ(lods[i].mVertexStateIndex, 0);
        EXPECT_EQ(lods[i].mTriangleSets[0].GetSize(), 0);
    }

    DCArray<MeshBonePaletteInstance> palettes;
    ASSERT_TRUE(palettes.Resize(2));
    palettes[1].mBoneIndices.Push(4);
    ASSERT_TRUE(palettes.Resize(1));
    ASSERT_TRUE(palettes.Resize(2));
    EXPECT_EQ(palettes[1].mBoneIndices.GetSize(), 0);
    EXPECT_EQ(palettes[1].mpBoneBuffer.Get(), nullptr);
    EXPECT_FALSE(palettes.Resize(-1));
    EXPECT_EQ(palettes.GetSize(), 2);
}

// ---- mesh lists, texture maps and the mesh set ---------------------------------------------------

TEST(MeshContainersTest, MeshListsAreEqualHandleByHandleInOrder)
{
    const Handle<D3DMesh> a(ResourceAddress("a.d3dmesh"));
    const Handle<D3DMesh> b(ResourceAddress("b.d3dmesh"));
    auto list = [](std::initializer_list<Handle<D3DMesh>> handles) {
        DCArray<Handle<D3DMesh>> result;
        for (const Handle<D3DMesh>& h : handles)
            result.Push(h);
        return result;
    };
    struct Case
    {
        DCArray<Handle<D3DMesh>> left;
        DCArray<Handle<D3DMesh>> right;
        bool equal;
    };
    const Case cases[] = {
        {list({}), list({}), true},
        {list({a, b}), list({a, b}), true},
        {list({a, b}), list({b, a}), false},
        {list({a}), list({a, a}), false},
        {list({a, Handle<D3DMesh>()}), list({a, Handle<D3DMesh>()}), true},
        {list({a}), list({Handle<D3DMesh>()}), false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.left == c.right, c.equal) << c.left.GetSize() << " and " << c.right.GetSize();
        EXPECT_EQ(c.right == c.left, c.equal);
        // The description's equivalence agrees.
        MetaOperationEquivalence record{false, const_cast<DCArray<Handle<D3DMesh>>*>(&c.right)};
        PerformMetaOperation(const_cast<DCArray<Handle<D3DMesh>>*>(&c.left),
                             GetMetaClassDescription<DCArray<Handle<D3DMesh>>>(), nullptr, eMetaOpId_Equivalence,
                             &MetaOperation_Equivalence_Default, &record);
        EXPECT_EQ(record.mbEqual, c.equal);
    }
}

TEST(MeshContainersTest, TextureMapsNameTheirElementsByKey)
{
    TextureKeyMap byKey;
    byKey[12] = Handle<QXTexture>(ResourceAddress("x.d3dtx"));
    byKey[-3];
    EXPECT_EQ(byKey[-3].GetHandleObjectInfo(), nullptr) << "a new key holds a null handle";
    const ContainerInterface& keys = byKey;
    EXPECT_STREQ(keys.GetElementName(0).c_str(), "-3");
    EXPECT_STREQ(keys.GetElementName(1).c_str(), "12");
    EXPECT_TRUE(keys.GetElementName(2).empty());

    // Set by key: the value, or a null handle without one.
    const int key = 12;
    byKey.SetElement(0, &key, nullptr, nullptr);
    EXPECT_EQ(byKey[12].GetHandleObjectInfo(), nullptr);
    byKey.RemoveElement(-1);
    byKey.RemoveElement(5);
    EXPECT_EQ(byKey.size(), 2u);
    byKey.RemoveElement(0);
    ASSERT_EQ(byKey.size(), 1u);
    EXPECT_EQ(byKey.begin()->first, 12);

    TextureNameMap byName;
    byName[Symbol("Wall")] = Handle<QXTexture>(ResourceAddress("wall.d3dtx"));
    const ContainerInterface& names = byName;
    String expected; // the key type's own text
    MetaToString(Symbol("Wall"), expected);
    EXPECT_STREQ(names.GetElementName(0).c_str(), expected.c_str());
    EXPECT_TRUE(names.GetElementName(1).empty());
}

TEST(MeshContainersTest, TheMeshSetHoldsPointersInAddressOrder)
{
    D3DMesh* meshes = reinterpret_cast<D3DMesh*>(alignof(D3DMesh) * 64); // never read: only ordered
    MeshSet set;
    set.AddElement(0, nullptr, &meshes, nullptr);
    set.AddElement(0, nullptr, nullptr, nullptr); // a null pointer
    D3DMesh* again = meshes;
    set.AddElement(0, nullptr, &again, nullptr); // already there
    ASSERT_EQ(set.size(), 2u);
    EXPECT_EQ(*set.begin(), nullptr);
    set.RemoveElement(-1);
    set.RemoveElement(2);
    EXPECT_EQ(set.size(), 2u);
    set.RemoveElement(0);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(*set.begin(), meshes);
}

// ---- serialisation -------------------------------------------------------------------------------

TEST(MeshContainersTest, AnEmptyArrayWritesItsCountAndAnEmptySection)
{
    StartSerialisation();
    DCArray<QXLightEnvGroupInstance> groups;
    int32_t result = -1;
    const Bytes written = WriteObject(groups, &result);
    ASSERT_EQ(result, eMetaOp_Succeed);
    const Bytes section = DefaultSection(written);
    ASSERT_GE(section.size(), 4u);
    EXPECT_EQ(ReadU32(section, 0), 0u) << "the count";
    // The same bytes as any other empty array: the count and the "DCArray" section around nothing.
    DCArray<int> numbers;
    EXPECT_EQ(section, DefaultSection(WriteObject(numbers)));

    DCArray<QXLightEnvGroupInstance> back;
    back.AddDefault();
    back.Truncate(0);
    EXPECT_EQ(ReadObject(written, back), eMetaOp_Succeed);
    EXPECT_EQ(back.GetSize(), 0);
}

// The records carry nothing that serialises: an array of them stores its count and an empty
// section.
TEST(MeshContainersTest, RecordArraysStoreTheirCountOnly)
{
    StartSerialisation();
    DCArray<QXLightEnvGroupInstance> groups;
    groups.AddDefault()->mGroup = 4;
    groups.AddDefault();
    int32_t result = -1;
    const Bytes section = DefaultSection(WriteObject(groups, &result));
    ASSERT_EQ(result, eMetaOp_Succeed);
    DCArray<QXLightEnvGroupInstance> none;
    Bytes expected = DefaultSection(WriteObject(none));
    ASSERT_GE(expected.size(), 4u);
    expected[0] = 2;
    EXPECT_EQ(section, expected);
}
} // namespace
