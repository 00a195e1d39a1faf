#include "ResourceTestSupport.h"

#include "meta/MetaRegistration.h"

int32_t TestScene::sLive = 0;
ResourceOpCounts gResourceOps;

namespace
{
// Reads a TestScene from a location that holds the name: the value is the name's low bits.
int32_t SceneGetResourceInfo(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceInfoRequest*>(pUserData);
    if (!request->mpLocation)
        request->mpLocation = ResourceFindLocation(request->mName);
    const bool held = request->mpLocation && request->mpLocation->HasResource(request->mName);
    if (request->mMode == ResourceInfoRequest::eMode_Exists)
    {
        request->mbResult = held;
        return eMetaOp_Succeed;
    }
    if (!held)
        return eMetaOp_Fail;
    ++gResourceOps.mReads;
    TestScene* scene = new TestScene();
    scene->mValue = static_cast<int32_t>(request->mName.GetCRC() & 0xFFFF);
    request->mpObject = scene;
    request->mSize = 1500;
    request->mbResult = true;
    return eMetaOp_Succeed;
}

int32_t SceneObjectSet(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++gResourceOps.mSet;
    return eMetaOp_Succeed;
}

int32_t SceneObjectCleared(void*, MetaClassDescription*, MetaMemberDescription*, void*)
{
    ++gResourceOps.mCleared;
    return eMetaOp_Succeed;
}

int32_t SceneSave(void*, MetaClassDescription*, MetaMemberDescription*, void* pUserData)
{
    auto* request = static_cast<ResourceSaveRequest*>(pUserData);
    ++gResourceOps.mSaves;
    return request->mpLocation ? eMetaOp_Succeed : eMetaOp_Fail;
}

MetaOperationDescription sSceneOps[4];
} // namespace

void DescribeTestResourceTypes()
{
    RegisterIntrinsicMetaTypes();
    static bool sDone = false;
    MetaClassDescription* scene = GetMetaClassDescription<TestScene>();
    MetaClassDescription* chore = GetMetaClassDescription<TestChore>();
    scene->mpExt = "scene";
    chore->mpExt = "chore";
    if (sDone)
        return;
    sDone = true;
    const MetaOperationDescription rows[4] = {
        {eMetaOpId_GetResourceInfo, &SceneGetResourceInfo, nullptr},
        {eMetaOpId_HandleObjectSet, &SceneObjectSet, nullptr},
        {eMetaOpId_HandleObjectCleared, &SceneObjectCleared, nullptr},
        {eMetaOpId_Save, &SceneSave, nullptr},
    };
    for (int i = 0; i < 4; ++i)
    {
        sSceneOps[i] = rows[i];
        scene->AddOperation(&sSceneOps[i]);
    }
}

namespace
{
// Objects the records own go with them (the release of a record never touches its object).
int32_t EraseAll(HandleObjectInfo* pRecord, void*)
{
    pRecord->Unload();
    return HandleObjectInfoTable::eWalk_EraseContinue;
}
} // namespace

void EraseAllRecords()
{
    if (HandleObjectInfoTable::Get() != nullptr)
        HandleObjectInfoTable::Get()->ForEach(&EraseAll, nullptr);
}

void ResourceTableTest::SetUp()
{
    DescribeTestResourceTypes();
    gResourceOps = ResourceOpCounts();
    ASSERT_TRUE(HandleObjectInfoTable::Initialize());
}

void ResourceTableTest::TearDown()
{
    // Records only the table holds go back to their pool before the table goes.
    EraseAllRecords();
    HandleObjectInfoTable::Shutdown();
}
