#pragma once

// Container streams: a 4-byte magic of a kind letter and "CVH", then either a uint64 payload
// length followed by the payload ("NCVH", plain) or {compression type (lower-case kinds only),
// window size W, chunk count n, n + 1 uint64 chunk offsets} followed by the chunks ("ZCVH" and
// "zCVH" compressed; "ECVH" and "eCVH" compressed and enciphered). Every window of a chunked
// container holds W bytes (the last one zero-padded); a chunk of exactly W stored bytes is the
// window as it is, any other chunk a compressed window (type 0 raw deflate, 1 Oodle).

#include "core/object/Ptr.h"

#include <cstdint>

class DataStream;
class JobWorker;

struct ContainerWriteParams
{
    Ptr<DataStream> mpDest;
    Ptr<DataStream> mpSource;
    uint64_t mDestOffset = 0;
    uint32_t mWindowSize = 0x10000;
    bool mbCompress = false;
    bool mbEncipher = false;
    uint32_t mCompressionType = 0;
};

namespace ContainerFormat
{

constexpr uint32_t kMaxWindowSize = 0xFFFFF;
constexpr uint32_t kMaxChunkCount = 0xFFFFF;
constexpr uint32_t kPlainHeaderSize = 12;
constexpr int32_t kMaxWindowsInFlight = 128;

// The magic of a kind letter, as read little-endian.
constexpr uint32_t Magic(char kind)
{
    return uint32_t(uint8_t(kind)) | (uint32_t('C') << 8) | (uint32_t('V') << 16) | (uint32_t('H') << 24);
}

} // namespace ContainerFormat

// A view of the container at offset in source, or null when the header is not a valid container
// (unknown magic, compression type above 1, W or n of 0 or above 0xFFFFF, a chunk table that does
// not fit the stream or whose chunks are out of order, empty or longer than W, a payload past the
// stream's end). storedLength receives the plain payload length or o[n].
Ptr<DataStream> OpenContainerStream(const Ptr<DataStream>& source, uint64_t offset, uint64_t* storedLength = nullptr);

// Writes the whole source as one container at the destination offset; the bytes written, or 0
// when the write failed (a window's jobs or a destination write failed, the source is empty, or
// the parameters are out of range).
uint64_t WriteContainerStream(const ContainerWriteParams& params, JobWorker* worker);

// 2 for streams that are not containers.
uint32_t GetContainerCompressionType(const Ptr<DataStream>& stream);
bool IsContainerEnciphered(const Ptr<DataStream>& stream);
bool IsContainerCompressed(const Ptr<DataStream>& stream);
// Estimated stored bytes of length uncompressed bytes at offset (streams that are not containers:
// the length).
uint64_t GetContainerCompressedSize(const Ptr<DataStream>& stream, uint64_t offset, uint64_t length);

// Disk caching of a container's source, for streams that are containers (false or nothing for any
// other stream). Mode 0 copies the source into memory at once; mode 1 queues a disk-cache copy,
// mode 2 adds it paused. True for every container.
bool StartContainerDiskCaching(const Ptr<DataStream>& stream, int32_t mode);
// Cancels the copy and reads the source again.
void StopContainerDiskCaching(const Ptr<DataStream>& stream);
// A copy request of the container still waits in the disk cache.
bool IsContainerDiskCachingPending(const Ptr<DataStream>& stream);
// A paused copy is queued to run at once; false unless the copy was paused.
bool ResumeContainerDiskCaching(const Ptr<DataStream>& stream);
