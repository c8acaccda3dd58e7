#include "file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <csignal>
#include <mutex>

namespace pixmill_run {

namespace {

// Where a bus error in a copy out of a mapping returns to, on the thread copying.
thread_local sigjmp_buf* t_copyReturn = nullptr;

extern "C" void OnBusError(int signal) {
    if (t_copyReturn) siglongjmp(*t_copyReturn, 1);
    // Not a mapping's copy: the default action, once the access is made again.
    std::signal(signal, SIG_DFL);
}

void CatchBusErrors() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = OnBusError;
        // The handler leaves by siglongjmp: the signal must not stay blocked.
        action.sa_flags = SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
    });
}

std::size_t PageSize() {
    static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

// Dropping pages from the tables interrupts every CPU that runs a thread of
// the process, so it is done seldom, in whole huge pages of the page cache.
constexpr std::size_t kDropBytes = std::size_t{64} << 20;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

}  // namespace

std::unique_ptr<FileMapping> FileMapping::Open(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    void* bytes = MAP_FAILED;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (bytes == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    CatchBusErrors();
    return std::unique_ptr<FileMapping>(
        new FileMapping(fd, static_cast<std::uint8_t*>(bytes), static_cast<std::size_t>(info.st_size)));
}

FileMapping::FileMapping(int fd, std::uint8_t* bytes, std::size_t size)
    : m_fd(fd), m_bytes(bytes), m_size(size) {}

FileMapping::~FileMapping() {
    munmap(m_bytes, m_size);
    close(m_fd);
}

bool FileMapping::CopyOut(std::size_t offset, std::size_t size,
                          const std::function<void(const std::uint8_t*)>& copy) {
    const std::size_t page = PageSize();
    const std::size_t first = offset / page * page;
    const std::size_t span = offset + size - first;
    // One call maps the pages instead of a fault every few of them; a shrunk
    // file fails it, and the copy then stops at the first missing page.
    madvise(m_bytes + first, span, MADV_POPULATE_READ);
    sigjmp_buf back;
    if (sigsetjmp(back, 0) != 0) {
        t_copyReturn = nullptr;
        return false;
    }
    t_copyReturn = &back;
    copy(m_bytes + offset);
    t_copyReturn = nullptr;
    const std::size_t done = (offset + size) / kHugePageBytes * kHugePageBytes;
    if (done >= m_dropped + kDropBytes) {
        madvise(m_bytes + m_dropped, done - m_dropped, MADV_DONTNEED);
        m_dropped = done;
    }
    return true;
}

}  // namespace pixmill_run
