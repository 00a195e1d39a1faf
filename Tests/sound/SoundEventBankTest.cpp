// Bank resources: found at a location, never read (resource information in its three modes, with
// and without a location in the request), the references the record holds, and the typed bank file
// names that scenes list (their descriptions and stored form).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "containers/DCArray.h"
#include "meta/MetaClassDescription.h"
#include "resources/ResourceInfoRequest.h"
#include "sound/SoundContainers.h"
#include "sound/SoundEventBankDummy.h"
#include "support/MetaStreamTestSupport.h"
#include "support/TestFolderLocation.h"

namespace
{
int32_t AskBank(ResourceInfoRequest& request)
{
    return PerformMetaOperation(nullptr, GetMetaClassDescription<SoundEventBankDummy>(), nullptr,
                                eMetaOpId_GetResourceInfo, nullptr, &request);
}

class SoundEventBankTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartSerialisation();
        mFolder = std::make_unique<TempFolder>("sound_event_banks");
        std::ofstream(mFolder->mPath / "Held.bank", std::ios::binary) << "bank bytes";
        std::filesystem::create_directories(mFolder->mPath / "empty");
        mLocation = new TestFolderLocation(mFolder->mPath, "<SoundEventBanks>");
        mOther = new TestFolderLocation(mFolder->mPath / "empty", "<NoBanks>");
    }
    void TearDown() override
    {
        delete mOther;
        delete mLocation;
        mFolder.reset();
    }

    std::unique_ptr<TempFolder> mFolder;
    TestFolderLocation* mLocation = nullptr;
    TestFolderLocation* mOther = nullptr;
};

TEST_F(SoundEventBankTest, TheBankTypeIsFoundByExtensionAndHasNoMembers)
{
    MetaClassDescription* d = GetMetaClassDescription<SoundEventBankDummy>();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->GetName().c_str(), "SoundEventBankDummy");
    EXPECT_STREQ(d->mpExt, "bank");
    EXPECT_EQ(FindMetaClassDescriptionByExtension("bank"), d);
    EXPECT_EQ(d->mFlags & 0x6000000u, 0x6000000u);
    EXPECT_EQ(d->mpFirstMember, nullptr);

    int32_t answer = 0;
    EXPECT_EQ(PerformMetaOperation(nullptr, d, nullptr, 69, nullptr, &answer), eMetaOp_Succeed);
    EXPECT_EQ(answer, 1);
}

TEST_F(SoundEventBankTest, ResourceInformationAnswersByModeAndLocation)
{
    struct Case
    {
        const char* what;
        const char* name;
        TestFolderLocation* given; // the request's location, or none
        int32_t mode;
        int32_t result;
        bool found;
        TestFolderLocation* location; // the request's location afterwards
    };
    TestFolderLocation* const none = nullptr;
    const Case cases[] = {
        {"held, looked up: locate", "Held.bank", none, 0, eMetaOp_Succeed, true, mLocation},
        {"held, looked up: exists", "Held.bank", none, 1, eMetaOp_Succeed, true, mLocation},
        {"held, looked up: read", "Held.bank", none, 2, eMetaOp_Succeed, true, mLocation},
        {"held by no location: locate", "Absent.bank", none, 0, eMetaOp_Fail, false, none},
        {"held by no location: exists", "Absent.bank", none, 1, eMetaOp_Succeed, false, none},
        {"held by no location: read", "Absent.bank", none, 2, eMetaOp_Fail, false, none},
        {"given location holds it: read", "Held.bank", mLocation, 2, eMetaOp_Succeed, true, mLocation},
        {"given location lacks it: locate", "Held.bank", mOther, 0, eMetaOp_Succeed, false, mOther},
        {"given location lacks it: exists", "Held.bank", mOther, 1, eMetaOp_Succeed, false, mOther},
        {"given location lacks it: read", "Held.bank", mOther, 2, eMetaOp_Fail, false, mOther},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResourceInfoRequest request;
        request.mMode = c.mode;
        request.mName = Symbol(c.name);
        request.mpLocation = Ptr<ResourceConcreteLocation>(c.given);
        request.mbResult = !c.found;
        EXPECT_EQ(AskBank(request), c.result);
        EXPECT_EQ(request.mbResult, c.found);
        EXPECT_EQ(request.mpLocation.Get(), c.location);
        EXPECT_EQ(request.mpStream.Get(), nullptr);
        auto* bank = static_cast<SoundEventBankDummy*>(request.mpObject);
        ASSERT_EQ(bank != nullptr, c.mode == 2 && c.result == eMetaOp_Succeed);
        if (bank != nullptr)
        {
            EXPECT_EQ(bank->mName, Symbol(c.name));
            EXPECT_EQ(bank->mpLocation.Get(), c.location);
            delete bank;
        }
    }
    EXPECT_EQ(mLocation->mOpens, 0);
    EXPECT_EQ(mOther->mOpens, 0);
}

TEST_F(SoundEventBankTest, ABankRecordHoldsOneReferenceOfItsOwnOnItsLocation)
{
    const int32_t before = mLocation->GetRefCount();
    ResourceInfoRequest request;
    request.mMode = ResourceInfoRequest::eMode_Read;
    request.mName = Symbol("Held.bank");
    ASSERT_EQ(AskBank(request), eMetaOp_Succeed);
    EXPECT_EQ(mLocation->GetRefCount(), before + 2); // the request's and the record's

    MetaClassDescription* d = GetMetaClassDescription<SoundEventBankDummy>();
    alignas(SoundEventBankDummy) unsigned char copy[sizeof(SoundEventBankDummy)];
    d->mpVTable->mpCopyConstruct(copy, request.mpObject);
    EXPECT_EQ(reinterpret_cast<SoundEventBankDummy*>(copy)->mName, Symbol("Held.bank"));
    EXPECT_EQ(mLocation->GetRefCount(), before + 3);
    d->mpVTable->mpDestroy(copy);
    d->mpVTable->mpDelete(request.mpObject);
    EXPECT_EQ(mLocation->GetRefCount(), before + 1); // the request's alone
    request.mpLocation = nullptr;
    EXPECT_EQ(mLocation->GetRefCount(), before);
}

TEST_F(SoundEventBankTest, BankFileNamesAreTypedNamesStoredAsTheirSymbol)
{
    MetaClassDescription* d = GetMetaClassDescription<FileName<SoundEventBankDummy>>();
    ASSERT_NE(d->mpFirstMember, nullptr);
    EXPECT_STREQ(d->mpFirstMember->mpName, "Baseclass_FileNameBase");
    EXPECT_EQ(d->mpFirstMember->mFlags & MetaMemberDescription::eFlag_BaseClass,
              uint32_t{MetaMemberDescription::eFlag_BaseClass});
    EXPECT_EQ(d->mpFirstMember->mpMemberDesc, GetMetaClassDescription<FileNameBase>());
    EXPECT_EQ(d->mpFirstMember->mpNextMember, nullptr);
    EXPECT_EQ(FileName<SoundEventBankDummy>().mpResourceType, GetMetaClassDescription<SoundEventBankDummy>());

    DCArray<FileName<SoundEventBankDummy>> written;
    written.Push(FileName<SoundEventBankDummy>(Symbol("Music.bank")));
    written.Push(FileName<SoundEventBankDummy>(Symbol("Voices.bank")));
    int32_t result = 0;
    const Bytes stream = WriteObject(written, &result);
    EXPECT_EQ(result, eMetaOp_Succeed);
    DCArray<FileName<SoundEventBankDummy>> back;
    EXPECT_EQ(ReadObject(stream, back), eMetaOp_Succeed);
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back[0].mFileName, Symbol("Music.bank"));
    EXPECT_EQ(back[1].mFileName, Symbol("Voices.bank"));
    EXPECT_EQ(back[1].mpResourceType, GetMetaClassDescription<SoundEventBankDummy>());
}
} // namespace
