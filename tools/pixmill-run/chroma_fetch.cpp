/*
 * Reads a frame's U and V planes on a worker thread and interleaves them into NV12 rows. Start
 * hands the worker a job and returns a Pending; Complete, or else the Pending's destructor, takes
 * the job back. The destination rows must stay valid until then, since the worker writes to them.
 */
#include "chroma_fetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "chroma_pairs.h"

namespace pixmill_run {

namespace {

// Reads size bytes at offset, fewer where the file ends or fails first.
std::size_t ReadAt(int fd, std::uint8_t* bytes, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        // A read may return fewer bytes than asked, so pointer, size and offset all move on by
        // what is done.
        const ssize_t n = pread(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

}  // namespace

void JoinChromaPlanes(const std::uint8_t* planes, int width, int height, const PlaneBytes& uv) {
    const std::size_t planeBytes = static_cast<std::size_t>(width) * height;
    for (int row = 0; row < uv.rows; ++row) {
        // The step is the full plane width even when uv is narrower, so the unused samples of each
        // row are skipped.
        const std::uint8_t* u = planes + static_cast<std::size_t>(row) * width;
        JoinPairs(u, u + planeBytes, uv.rowBytes / 2, uv.Row(row));
    }
}

std::unique_ptr<ChromaFetch> ChromaFetch::ForFile(const std::string& path) {
    // Not blocking: a named pipe whose writer has gone would wait for the next one.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    // From here the object owns the descriptor, and the early return below closes it.
    std::unique_ptr<ChromaFetch> fetch(new ChromaFetch(fd));
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    return fetch;
}

ChromaFetch::ChromaFetch(int fd) : m_fd(fd), m_worker([this](Job& job) { return Fetch(job); }) {}

ChromaFetch::OwnedFd::~OwnedFd() { close(m_fd); }

bool ChromaFetch::Fetch(Job& job) {
    // Widened before multiplying, so a large frame cannot overflow int.
    const std::size_t size = 2 * static_cast<std::size_t>(job.width) * job.height;
    m_planes.resize(size);
    // A short read leaves the destination rows untouched and is reported through the job, not the
    // return value.
    job.complete = ReadAt(m_fd.Get(), m_planes.data(), size, job.offset) == size;
    if (job.complete) JoinChromaPlanes(m_planes.data(), job.width, job.height, job.uv);
    return true;
}

ChromaFetch::Pending ChromaFetch::Start(off_t offset, int width, int height, const PlaneBytes& uv) {
    Job job;
    job.offset = offset;
    job.width = width;
    job.height = height;
    job.uv = uv;
    m_worker.Give(job);
    return Pending(*this);
}

ChromaFetch::Pending::~Pending() {
    if (!m_fetch) return;
    try {
        Complete();
    } catch (...) {
        // The error that stopped the fetching thread; the caller is already leaving.
    }
}

bool ChromaFetch::Pending::Complete() {
    ChromaFetch* fetch = m_fetch;
    // Cleared before the wait, so the job is taken once even if Take throws; a second call returns
    // false.
    m_fetch = nullptr;
    Job job;
    return fetch && fetch->m_worker.Take(&job) && job.complete;
}

}  // namespace pixmill_run
