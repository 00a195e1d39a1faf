#include "network/eventlog/EventLogUploadFiles.h"

#include "address/ResourceAddressString.h"
#include "address/ResourceConcreteLocation.h"
#include "meta/MetaOperations.h"
#include "resources/Handle.h"
#include "resources/HandleObjectInfo.h"
#include "resources/eventstorage/EventStoragePage.h"
#include "streams/DataStream.h"
#include "streams/MetaStreamSerializeDefault.h"
#include "streams/MetaStream_JSON.h"

namespace EventLogUploadFiles
{
String UploadName(const String& name)
{
    String upload = String("elog_") + name;
    upload.ToLower();
    return upload;
}

String FileStem(const HandleBase& storage)
{
    const HandleObjectInfo* record = storage.GetHandleObjectInfo();
    String stem(record != nullptr ? record->GetName().AsString() : "0");
    stem.ToLower();
    stem.RemoveExtension();
    return stem;
}

ResourceAddressString WritePage(ResourceConcreteLocation& temp, const String& fileName, EventStoragePage& page,
                                uint64_t& bytes)
{
    bytes = 0;
    Ptr<DataStream> file = temp.CreateResource(fileName, ResourceOpenMode::Write);
    if (file)
    {
        MetaStream_JSON json(MetaStream_JSON::eFormat_Versioned);
        if (json.Attach(file, eMetaStreamMode_Write, MetaStreamParams()) &&
            MetaSerializeObject(&json, &page, GetMetaClassDescription<EventStoragePage>()) == eMetaOp_Succeed)
            bytes = json.Close();
    }
    return temp.GetAddress().CreateChildString(fileName);
}
} // namespace EventLogUploadFiles
