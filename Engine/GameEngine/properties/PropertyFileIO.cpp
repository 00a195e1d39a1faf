#include "properties/PropertyFileIO.h"

#include "address/ResourceConcreteLocation.h"
#include "meta/MetaOperations.h"
#include "properties/PropertySet.h"
#include "resources/DefaultResourceOperations.h"
#include "resources/ResourceInfoRequest.h"
#include "streams/DataStream.h"
#include "streams/MetaStream.h"

bool WritePrefsFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName, PropertySet& set)
{
    if (!location)
        return false;
    const Symbol name(fileName.c_str());
    if (!location->HasResource(name) && !location->CreateResource(fileName, ResourceOpenMode::Write))
        return false;
    ResourceSaveRequest request;
    request.mName = name;
    request.mpLocation = location;
    return SaveResourceToLocation(&set, GetMetaClassDescription<PropertySet>(), nullptr, &request) == eMetaOp_Succeed;
}

bool ReadPrefsFile(const Ptr<ResourceConcreteLocation>& location, const String& fileName, PropertySet& set)
{
    if (!location)
        return false;
    Ptr<DataStream> stream =
        location->Open(Symbol(fileName.c_str()), ResourceOpenMode::Read, ResourceDisposition::OpenExisting);
    if (!stream)
        return false;
    MetaStream reader;
    if (!reader.Attach(stream, eMetaStreamMode_Read, MetaStreamParams()))
        return false;
    const bool read = MetaSerializeObject(&reader, &set, GetMetaClassDescription<PropertySet>()) == eMetaOp_Succeed;
    reader.Close();
    return read;
}

bool WritePropertySetToLocation(const Ptr<ResourceConcreteLocation>& location, const String& name, PropertySet& set)
{
    if (!location)
        return false;
    if (location->HasResource(Symbol(name.c_str())))
    {
        PropertySet stored;
        if (!ReadPrefsFile(location, name, stored))
            return false;
        if (!stored.UpdateKeysFrom(set))
            return true;
        return WritePrefsFile(location, name, stored);
    }
    return WritePrefsFile(location, name, set);
}
