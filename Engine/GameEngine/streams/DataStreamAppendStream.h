#pragma once

#include "containers/DCArray.h"
#include "streams/DataStream.h"

// Several streams read one after another as one stream. It always has at least one part and is
// never nested: appending an append stream adds its parts. Writing is refused.
class DataStreamAppendStream : public DataStream
{
public:
    POOLED_ALLOCATION("DataStreamAppendStream")

    // A new append stream under address holding first's parts (or first) followed by second's.
    static Ptr<DataStream> Create(const ResourceAddress& address, const Ptr<DataStream>& first,
                                  const Ptr<DataStream>& second);

    // Adds stream as the last part, or its parts one by one when it is an append stream itself.
    bool AddPart(const Ptr<DataStream>& stream);

    bool ReadBlocking(DataStreamOp& op) override;
    bool WriteBlocking(DataStreamOp& op) override;
    void GetInfo(DataStreamInfo& info, uint32_t flags) override;
    bool Copy(DataStreamCopyOp& op) override;
    Ptr<DataStream> Append(const Ptr<DataStream>& other) override;

    DCArray<Ptr<DataStream>> mParts;

private:
    explicit DataStreamAppendStream(const ResourceAddress& address) : DataStream(address) {}

    // The part holding offset and the offset inside it; the last part takes whatever is left.
    int32_t FindPart(uint64_t& offset);
};
