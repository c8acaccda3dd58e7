// A regular file's chroma read by position on a thread of its own: while the
// reading thread reads a frame's luma through the stream, this one reads the
// frame's U and V planes and joins them into the NV12 pairs.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "plane_bytes.h"
#include "worker_thread.h"

namespace pixmill_run {

class ChromaFetch {
public:
    // Null when path is no regular file that can be opened.
    static std::unique_ptr<ChromaFetch> ForFile(const std::string& path);
    ChromaFetch(const ChromaFetch&) = delete;
    ChromaFetch& operator=(const ChromaFetch&) = delete;

    // One frame's chroma in flight; its destructor waits for it.
    class Pending {
    public:
        explicit Pending(ChromaFetch& fetch) : m_fetch(&fetch) {}
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending();
        // Waits; false when the file ends within the chroma.
        bool Complete();

    private:
        ChromaFetch* m_fetch;
    };

    // Starts reading the width x height U plane at offset and the V plane
    // after it into uv's rows (uv no larger than they are).
    Pending Start(off_t offset, int width, int height, const PlaneBytes& uv);

private:
    struct Job {
        off_t offset = 0;
        int width = 0;
        int height = 0;
        PlaneBytes uv;
        bool complete = false;
    };

    // Closes the descriptor it holds.
    class OwnedFd {
    public:
        explicit OwnedFd(int fd) : m_fd(fd) {}
        ~OwnedFd();
        OwnedFd(const OwnedFd&) = delete;
        OwnedFd& operator=(const OwnedFd&) = delete;
        int Get() const { return m_fd; }

    private:
        const int m_fd;
    };

    explicit ChromaFetch(int fd);
    // On the fetching thread.
    bool Fetch(Job& job);

    const OwnedFd m_fd;
    std::vector<std::uint8_t> m_planes;  // the fetching thread's: U, then V
    WorkerThread<Job> m_worker;          // last: stops before the rest goes
};

// Joins width x height U and V planes, V right after U, into uv's rows.
void JoinChromaPlanes(const std::uint8_t* planes, int width, int height, const PlaneBytes& uv);

}  // namespace pixmill_run
