/*
 * A stream buffer that collects small writes in 64 KiB and sends them to a descriptor. The first
 * error is kept, makes later writes fail and supplies the reason in FailureText.
 */
#include "fd_stream_buf.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pixmill_run {

namespace {

constexpr std::size_t kBufferBytes = 1 << 16;

}  // namespace

FdStreamBuf::FdStreamBuf(int fd, std::string name) : m_fd(fd), m_name(std::move(name)), m_buffer(kBufferBytes) {
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
}

std::string FdStreamBuf::FailureText() const {
    return "could not write the output " + m_name + (m_error ? std::string(": ") + std::strerror(m_error) : "");
}

bool FdStreamBuf::WriteAll(const char* data, std::size_t size) {
    if (m_error) return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so EIO stands in; retrying could loop forever.
            m_error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FdStreamBuf::Drain() {
    const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // The buffer is emptied even after a failure, so its unwritten bytes are dropped.
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    return written;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
    if (!Drain()) return traits_type::eof();
    // An end-of-file argument asks only for a flush, and success must be some other value.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize FdStreamBuf::xsputn(const char* data, std::streamsize size) {
    const std::size_t count = static_cast<std::size_t>(size);
    if (count <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, count);
        pbump(static_cast<int>(count));
        return size;
    }
    // Buffered bytes go out first to keep the order.
    if (!Drain()) return 0;
    // The buffer is now empty, so a smaller block fits and the call recurses just once. One of
    // 70000 bytes is written directly.
    if (count < m_buffer.size()) return xsputn(data, size);
    // Large blocks (rows, planes) go straight to the descriptor.
    return WriteAll(data, count) ? size : 0;
}

int FdStreamBuf::sync() { return Drain() ? 0 : -1; }

}  // namespace pixmill_run
