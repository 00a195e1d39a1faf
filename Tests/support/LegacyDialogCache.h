#pragma once

// A legacy dialog resource of the object cache with one dialog of each given name (each with its
// start branch), for tests of what runs and ends legacy dialogs. Names are the test's own, so
// every resource is new.

#include <initializer_list>

#include "address/ResourceAddress.h"
#include "dialog/DialogResource.h"
#include "resources/ObjCacheMgr.h"

inline Handle<DialogResource> AddLegacyDialogToCache(const char* name, std::initializer_list<const char*> dialogs)
{
    auto* resource = static_cast<DialogResource*>(GetMetaClassDescription<DialogResource>()->New());
    for (const char* dialog : dialogs)
        resource->CreateDialog()->mName = String(dialog);
    resource->mResourceName = String(name);
    const ResourceAddress address(Symbol(name), ResourceAddress::eScheme_Locator);
    ObjCacheMgr::Get()->AddObject(address, resource, GetMetaClassDescription<DialogResource>());
    return Handle<DialogResource>(address);
}
