// Copies and fills of buffers and planes. Every range is checked here first:
// one outside its object gives QOR_OUT_OF_RANGE and enqueues nothing.
// Image rectangles are buffer-rectangle operations on the plane buffers; a
// copy between two planes while every queued command has run is made by the
// host in their mappings.
// A non-blocking upload copies the caller's bytes into a staging block that
// lives until the command completes.
#include <cmath>
#include <cstring>
#include <memory>

#include "compute/cl_device_impl.h"
#include "compute/compute_trace.h"

namespace qor::detail {
namespace {

// Runs one work item per byte of the rectangle, with x counted from its left edge, so the pattern
// starts afresh on each row. Pattern 0x44332211 of size 4 gives byte 5 the value 0x22, since 5 % 4
// is 1 and the shift is 8.
const char kFillSource[] = R"(
__kernel void qorhost_fill_rect(__global uchar* plane, uint offset, uint pitch, uint pattern, uint patternSize) {
    const uint x = get_global_id(0), y = get_global_id(1);
    plane[offset + y * pitch + x] = (uchar)(pattern >> (8 * (x % patternSize)));
}
)";

// A colour channel in 0..255, rounded to nearest and saturated.
qor_uint32 ChannelByte(float value) {
    // Written as a negated comparison so that NaN ends here as 0 too and never reaches lround.
    // Halves round up: 127.5 gives 128.
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<qor_uint32>(std::lround(value));
}

std::unique_ptr<unsigned char[]> StagingCopy(const void* src, qor_size size) {
    auto block = std::make_unique<unsigned char[]>(size);
    std::memcpy(block.get(), src, size);
    return block;
}

}  // namespace

// Answers false for null, for a memory object of another OpenCL context and for a failed query.
// The callers turn that into QOR_INVALID_ARGUMENT, so a foreign buffer is never enqueued.
bool ClDeviceImpl::BufferSize(void* mem, qor_size* size) const {
    cl_context context = nullptr;
    const auto m = static_cast<cl_mem>(mem);
    return m && clGetMemObjectInfo(m, CL_MEM_CONTEXT, sizeof(context), &context, nullptr) == CL_SUCCESS &&
           context == m_context.Get() && clGetMemObjectInfo(m, CL_MEM_SIZE, sizeof(*size), size, nullptr) == CL_SUCCESS;
}

// Finds the plane behind an image handle and turns the pixel region into a byte rectangle of its
// base buffer. The image operations enqueue on record->base with this rectangle, not on the handle
// they were given.
QOR_RESULT ClDeviceImpl::ImageRect(void* image, const qor_size origin[3], const qor_size region[3],
                                   PlaneTable::Record* record, ByteRect* rect) const {
    if (!m_planes.FindImage(static_cast<cl_mem>(image), record)) return QOR_INVALID_ARGUMENT;
    return PlaneByteRect(record->desc, record->window, m_headerBytes, origin, region, rect);
}

QOR_RESULT ClDeviceImpl::CopyBuffer(void* dst, qor_size dstOffset, void* src, qor_size srcOffset, qor_size size) {
    // The call is counted before its arguments are checked, here and in the other operations, so a
    // refused or empty call also uses up a number of its kind.
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Copy); fault != QOR_OK) return fault;
    qor_size dstSize = 0, srcSize = 0;
    if (!BufferSize(dst, &dstSize) || !BufferSize(src, &srcSize)) return QOR_INVALID_ARGUMENT;
    if (!RangeInside(dstSize, dstOffset, size) || !RangeInside(srcSize, srcOffset, size)) return QOR_OUT_OF_RANGE;
    if (size == 0) return QOR_OK;
    // OpenCL refuses a copy whose source and destination ranges overlap in one buffer, which comes
    // back as QOR_FAIL. On success the copy is only queued, not waited for.
    const cl_int err = clEnqueueCopyBuffer(Queue(), static_cast<cl_mem>(src), static_cast<cl_mem>(dst),
                                           srcOffset, dstOffset, size, 0, nullptr, nullptr);
    if (ClFailed(err, "clEnqueueCopyBuffer")) return QOR_FAIL;
    NoteQueued(false);
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::CopyBufferToHost(void* dst, void* src, qor_size srcOffset, qor_size size, bool blocking) {
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Download); fault != QOR_OK) return fault;
    qor_size srcSize = 0;
    if (!BufferSize(src, &srcSize)) return QOR_INVALID_ARGUMENT;
    if (!RangeInside(srcSize, srcOffset, size)) return QOR_OUT_OF_RANGE;
    if (size == 0) return QOR_OK;
    if (!dst) return QOR_INVALID_POINTER;
    // Joined only after the argument checks, so a refused or empty download does not touch side
    // work.
    if (JoinSideWork() != QOR_OK) return QOR_DEVICE_FAILED;
    cl_event event = nullptr;
    const cl_int err = clEnqueueReadBuffer(Queue(), static_cast<cl_mem>(src), blocking ? CL_TRUE : CL_FALSE,
                                           srcOffset, size, dst, 0, nullptr, blocking ? nullptr : &event);
    if (ClFailed(err, "clEnqueueReadBuffer")) return QOR_FAIL;
    NoteQueued(blocking);
    // A non-blocking read writes to dst after this method has returned, so the caller must keep
    // that memory alive. The event is filed under dst, the same pointer WaitForCopiesToHost looks
    // it up by; a blocking read has no event and files nothing.
    if (event) m_downloads.Keep(dst, ClEvent(event));
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::WaitForCopiesToHost(const void* dst) {
    return m_downloads.Wait(dst) ? QOR_OK : QOR_DEVICE_FAILED;
}

QOR_RESULT ClDeviceImpl::CopyBufferFromHost(void* dst, qor_size dstOffset, const void* src, qor_size size,
                                            bool blocking) {
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Upload); fault != QOR_OK) return fault;
    qor_size dstSize = 0;
    if (!BufferSize(dst, &dstSize)) return QOR_INVALID_ARGUMENT;
    if (!RangeInside(dstSize, dstOffset, size)) return QOR_OUT_OF_RANGE;
    if (size == 0) return QOR_OK;
    if (!src) return QOR_INVALID_POINTER;
    const auto mem = static_cast<cl_mem>(dst);
    if (JoinSideWork() != QOR_OK) return QOR_DEVICE_FAILED;
    // A blocking write returns once OpenCL has finished with src, so it can read the caller's
    // memory directly and needs no staging block.
    if (blocking) {
        const cl_int err = clEnqueueWriteBuffer(Queue(), mem, CL_TRUE, dstOffset, size, src, 0, nullptr, nullptr);
        if (ClFailed(err, "clEnqueueWriteBuffer")) return QOR_FAIL;
        NoteQueued(true);
        return QOR_OK;
    }
    auto block = StagingCopy(src, size);
    cl_event event = nullptr;
    const cl_int err =
        clEnqueueWriteBuffer(Queue(), mem, CL_FALSE, dstOffset, size, block.get(), 0, nullptr, &event);
    if (ClFailed(err, "clEnqueueWriteBuffer")) return QOR_FAIL;
    NoteQueued(false);
    // The command still reads from the block, so ownership moves to m_staging together with the
    // event that marks its completion. When the enqueue fails the method returns earlier, and the
    // block is freed with its unique_ptr.
    m_staging.Keep(std::move(block), ClEvent(event));
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::FillBuffer(void* dst, qor_size dstOffset, qor_size size, const void* pattern,
                                    qor_size patternSize) {
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Fill); fault != QOR_OK) return fault;
    qor_size dstSize = 0;
    if (!BufferSize(dst, &dstSize)) return QOR_INVALID_ARGUMENT;
    if (!RangeInside(dstSize, dstOffset, size)) return QOR_OUT_OF_RANGE;
    // Checked ahead of the empty case, so a fill of zero bytes still needs a pattern, whereas the
    // copies accept a null host pointer when size is 0.
    if (!pattern) return QOR_INVALID_POINTER;
    // These are clEnqueueFillBuffer's own rules. A power of two shares no bit with the number
    // below it: 8 & 7 is 0, but 12 & 11 is 8. A zero patternSize fails this test first, so the
    // remainders below never divide by zero. With size 4, offset 8 passes and offset 6 does not.
    const bool powerOfTwo = patternSize != 0 && (patternSize & (patternSize - 1)) == 0;
    if (!powerOfTwo || patternSize > 128 || dstOffset % patternSize != 0 || size % patternSize != 0)
        return QOR_INVALID_ARGUMENT;
    if (size == 0) return QOR_OK;
    const cl_int err = clEnqueueFillBuffer(Queue(), static_cast<cl_mem>(dst), pattern, patternSize, dstOffset,
                                           size, 0, nullptr, nullptr);
    if (ClFailed(err, "clEnqueueFillBuffer")) return QOR_FAIL;
    NoteQueued(false);
    return QOR_OK;
}

// Takes one of three routes once both rectangles are valid: a host copy through the mappings, a
// queued copy between two buffers, or two queued copies through a temporary buffer when both
// planes share a base.
QOR_RESULT ClDeviceImpl::CopyImage(void* dst, const qor_size dstOrigin[3], void* src, const qor_size srcOrigin[3],
                                   const qor_size region[3]) {
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Copy); fault != QOR_OK) return fault;
    PlaneTable::Record dstPlane{}, srcPlane{};
    ByteRect to{}, from{};
    QOR_RESULT r = ImageRect(dst, dstOrigin, region, &dstPlane, &to);
    if (r == QOR_OK) r = ImageRect(src, srcOrigin, region, &srcPlane, &from);
    if (r != QOR_OK) return r;
    // Only the pixel sizes have to agree. Bytes are copied as they stand, so channels are not
    // reordered between planes of different channel order.
    if (dstPlane.desc.bytesPerPixel != srcPlane.desc.bytesPerPixel) return QOR_INVALID_FORMAT;
    if (dstPlane.base == srcPlane.base && RectsOverlap(to, from)) return QOR_INVALID_ARGUMENT;
    if (to.Empty()) return QOR_OK;
    if (dstPlane.base != srcPlane.base) {
        // With nothing queued before it the copy waits for nothing: the host makes it at once,
        // without waking the device's threads.
        if (!m_idle || !dstPlane.mapped || !srcPlane.mapped) return CopyRect(dstPlane.base, to, srcPlane.base, from);
        // The bytes are in place on return and nothing was enqueued, so NoteQueued is not called
        // on this route.
        CopyRectOnHost(dstPlane.mapped, to, srcPlane.mapped, from);
        return QOR_OK;
    }
    // OpenCL refuses rectangles of one buffer whose spans overlap: go through a packed copy.
    cl_int err = CL_SUCCESS;
    // Holds the rows without gaps: 16 rows of 64 bytes need 1024 bytes. The handle may go out of
    // scope while both copies are still queued, because OpenCL keeps a memory object until the
    // commands that use it have finished.
    ClMem temp(clCreateBuffer(m_context.Get(), CL_MEM_READ_WRITE, to.rowBytes * to.rows, nullptr, &err));
    if (ClFailed(err, "clCreateBuffer")) return QOR_OUT_OF_MEMORY;
    const ByteRect packed{0, 0, to.rowBytes, to.rows, to.rowBytes, 0};
    if ((r = CopyRect(temp.Get(), packed, srcPlane.base, from)) != QOR_OK) return r;
    // No event links the two copies, so this one relies on the queue running its commands in order
    // to read a filled buffer.
    return CopyRect(dstPlane.base, to, temp.Get(), packed);
}

QOR_RESULT ClDeviceImpl::CopyRect(cl_mem dst, const ByteRect& to, cl_mem src, const ByteRect& from) {
    // The whole byte offset goes into the first coordinate and the row stays 0, which addresses
    // the same byte: with a pitch of 256, offset 1040 is row 4, byte 16.
    const size_t srcAt[3] = {from.Offset(), 0, 0}, dstAt[3] = {to.Offset(), 0, 0};
    const size_t bytes[3] = {to.rowBytes, to.rows, 1};
    const cl_int err = clEnqueueCopyBufferRect(Queue(), src, dst, srcAt, dstAt, bytes, from.pitch, 0, to.pitch,
                                               0, 0, nullptr, nullptr);
    if (ClFailed(err, "clEnqueueCopyBufferRect")) return QOR_FAIL;
    NoteQueued(false);
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::CopyImageToHost(void* dst, void* src, const qor_size origin[3], const qor_size region[3],
                                         qor_size pitch, bool blocking) {
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Download); fault != QOR_OK) return fault;
    PlaneTable::Record plane{};
    ByteRect from{};
    const QOR_RESULT r = ImageRect(src, origin, region, &plane, &from);
    if (r != QOR_OK) return r;
    if (from.Empty()) return QOR_OK;
    if (!dst) return QOR_INVALID_POINTER;
    // The pitch describes the caller's memory, and 0 means rows without gaps. For rows of 400
    // bytes, 0 becomes 400, 512 leaves 112 bytes untouched between rows, and 256 is refused
    // because rows would overlap.
    if (pitch == 0) pitch = from.rowBytes;
    if (pitch < from.rowBytes) return QOR_INVALID_ARGUMENT;
    const size_t at[3] = {from.Offset(), 0, 0}, hostAt[3] = {0, 0, 0}, bytes[3] = {from.rowBytes, from.rows, 1};
    if (JoinSideWork() != QOR_OK) return QOR_DEVICE_FAILED;
    cl_event event = nullptr;
    const cl_int err = clEnqueueReadBufferRect(Queue(), plane.base, blocking ? CL_TRUE : CL_FALSE, at, hostAt,
                                               bytes, from.pitch, 0, pitch, 0, dst, 0, nullptr,
                                               blocking ? nullptr : &event);
    if (ClFailed(err, "clEnqueueReadBufferRect")) return QOR_FAIL;
    NoteQueued(blocking);
    if (event) m_downloads.Keep(dst, ClEvent(event));
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::CopyImageFromHost(void* dst, const qor_size origin[3], const void* src,
                                           const qor_size region[3], qor_size pitch, bool blocking) {
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Upload); fault != QOR_OK) return fault;
    PlaneTable::Record plane{};
    ByteRect to{};
    const QOR_RESULT r = ImageRect(dst, origin, region, &plane, &to);
    if (r != QOR_OK) return r;
    if (to.Empty()) return QOR_OK;
    if (!src) return QOR_INVALID_POINTER;
    if (pitch == 0) pitch = to.rowBytes;
    if (pitch < to.rowBytes) return QOR_INVALID_ARGUMENT;
    std::unique_ptr<unsigned char[]> block;
    if (!blocking) {
        // Packs the rows while copying. With rows of 400 bytes, a pitch of 512 and 10 rows, the
        // block takes 4000 bytes, and row 3 is read at 1536 and stored at 1200.
        block = std::make_unique<unsigned char[]>(to.rowBytes * to.rows);
        for (qor_size row = 0; row < to.rows; ++row)
            std::memcpy(block.get() + row * to.rowBytes, static_cast<const unsigned char*>(src) + row * pitch,
                        to.rowBytes);
        // From here on src and pitch describe the block, so the one enqueue below serves both the
        // blocking and the non-blocking case.
        src = block.get();
        pitch = to.rowBytes;
    }
    const size_t at[3] = {to.Offset(), 0, 0}, hostAt[3] = {0, 0, 0}, bytes[3] = {to.rowBytes, to.rows, 1};
    if (JoinSideWork() != QOR_OK) return QOR_DEVICE_FAILED;
    cl_event event = nullptr;
    const cl_int err = clEnqueueWriteBufferRect(Queue(), plane.base, blocking ? CL_TRUE : CL_FALSE, at, hostAt,
                                                bytes, to.pitch, 0, pitch, 0, src, 0, nullptr,
                                                blocking ? nullptr : &event);
    if (ClFailed(err, "clEnqueueWriteBufferRect")) return QOR_FAIL;
    NoteQueued(blocking);
    if (block) m_staging.Keep(std::move(block), ClEvent(event));
    return QOR_OK;
}

QOR_RESULT ClDeviceImpl::FillImage(void* dst, const qor_size origin[3], const qor_size region[3], const void* color) {
    if (const QOR_RESULT fault = m_faults.Next(QORStandinCall::Fill); fault != QOR_OK) return fault;
    PlaneTable::Record plane{};
    ByteRect rect{};
    const QOR_RESULT r = ImageRect(dst, origin, region, &plane, &rect);
    if (r != QOR_OK) return r;
    if (!color) return QOR_INVALID_POINTER;
    const qor_uint32 bytesPerPixel = plane.desc.bytesPerPixel;
    // The pattern is 32 bits wide, so a larger pixel would not fit and the shifts below would run
    // past its end.
    if (bytesPerPixel > 4) return QOR_INVALID_FORMAT;
    if (rect.Empty()) return QOR_OK;
    const auto* channels = static_cast<const float*>(color);
    qor_uint32 pattern = 0;
    // Reads one float per byte of the pixel, on a scale of 0 to 255, and puts channel i into byte
    // i. For four bytes, {255, 128, 0, 255} becomes 0xFF0080FF.
    for (qor_uint32 i = 0; i < bytesPerPixel; ++i) pattern |= ChannelByte(channels[i]) << (8 * i);
    return FillRect(plane.base, rect, pattern, bytesPerPixel);
}

QOR_RESULT ClDeviceImpl::FillRect(cl_mem base, const ByteRect& rect, qor_uint32 pattern, qor_uint32 patternSize) {
    // Arguments belong to the one shared kernel object until the enqueue captures them. The lock
    // therefore covers everything from setting them to the enqueue; otherwise two fills could mix
    // their rectangles. It also keeps the kernel from being created twice.
    std::lock_guard<std::mutex> guard(m_fillLock);
    if (!m_fillKernel) {
        ClProgram program;
        // Built on the first fill. When this fails m_fillKernel stays unset, so the next fill
        // tries again.
        if (m_programs.Get(kFillSource, "", L"qorhost_fill_rect", &program) != QOR_OK) return QOR_FAIL;
        cl_int err = CL_SUCCESS;
        m_fillKernel = ClKernelHandle(clCreateKernel(program.Get(), "qorhost_fill_rect", &err));
        if (ClFailed(err, "clCreateKernel")) return QOR_FAIL;
    }
    const cl_kernel k = m_fillKernel.Get();
    const cl_uint offset = static_cast<cl_uint>(rect.Offset()), pitch = static_cast<cl_uint>(rect.pitch);
    cl_int err = clSetKernelArg(k, 0, sizeof(base), &base);
    err |= clSetKernelArg(k, 1, sizeof(offset), &offset);
    err |= clSetKernelArg(k, 2, sizeof(pitch), &pitch);
    err |= clSetKernelArg(k, 3, sizeof(pattern), &pattern);
    err |= clSetKernelArg(k, 4, sizeof(patternSize), &patternSize);
    if (ClFailed(err, "clSetKernelArg")) return QOR_FAIL;
    // The width is in bytes, not pixels: 100 x 50 pixels of 4 bytes run 400 x 50 work items.
    // FillImage has already returned for an empty rectangle, so neither size is zero.
    const size_t global[2] = {rect.rowBytes, rect.rows};
    if (ClFailed(clEnqueueNDRangeKernel(Queue(), k, 2, nullptr, global, nullptr, 0, nullptr, nullptr),
                 "clEnqueueNDRangeKernel"))
        return QOR_FAIL;
    NoteQueued(false);
    return QOR_OK;
}

}  // namespace qor::detail
