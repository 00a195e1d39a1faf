#pragma once

// What the web-service tests share: global preferences of their own (an in-memory set, emptied
// for each test), a platform that names a machine and a user, a fixed request clock, and an empty
// service header cache before and after each test.

#include "HttpFrontTestSupport.h"

#include "address/ResourceAddress.h"
#include "core/thread/VHPlatform.h"
#include "meta/ContainerDescriber.h"
#include "network/ServiceHeaders.h"
#include "properties/GlobalPrefs.h"
#include "resources/ObjCacheMgr.h"

class ServiceTestPlatform : public VHPlatform
{
public:
    String GetMachineID() override { return String(machineId.c_str()); }
    String GetPlatformString() override { return String(platform.c_str()); }
    String GetUserID() override { return String(userId.c_str()); }

    std::string machineId = "machine-1";
    std::string platform = "PC-Steam";
    std::string userId = "76561";
};

inline Handle<PropertySet> ServiceTestPrefs()
{
    static const Handle<PropertySet> prefs = [] {
        const ResourceAddress address(Symbol("service_test_prefs.prop"), ResourceAddress::eScheme_VHCache);
        MetaClassDescription* type = GetMetaClassDescription<PropertySet>();
        ObjCacheMgr::Get()->AddObject(address, type->New(), type);
        return Handle<PropertySet>(address);
    }();
    return prefs;
}

inline int64_t gServiceTestNow = 1700000000;
inline int64_t ServiceTestClock()
{
    return gServiceTestNow;
}

class ServiceTest : public HttpFrontTest
{
protected:
    void SetUp() override
    {
        HttpFrontTest::SetUp();
        ClearServiceHeaderCache();
        ServiceTestPrefs().GetObject()->ClearKeys(false);
        SetGlobalPrefsGetter(&ServiceTestPrefs);
        VHPlatform::Set(&mPlatform);
        gServiceTestNow = 1700000000;
        SetServiceRequestClock(&ServiceTestClock);
    }
    void TearDown() override
    {
        SetServiceRequestClock(nullptr);
        VHPlatform::Set(nullptr);
        SetGlobalPrefsGetter(nullptr);
        ClearServiceHeaderCache();
        HttpFrontTest::TearDown();
    }

    PropertySet& Prefs() { return *ServiceTestPrefs().GetObject(); }
    // The services' base address: this test's loopback server.
    void PointServicesAtServer() { Prefs().SetKeyValue(Symbol("Varnholt API URL"), Url("")); }

    ServiceTestPlatform mPlatform;
};
