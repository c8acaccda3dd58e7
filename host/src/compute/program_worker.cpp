#include "compute/program_worker.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "compute/cl_device.h"
#include "compute/program_builder.h"

namespace qor::detail {
namespace {

constexpr std::uint64_t kMaxField = std::uint64_t{64} << 20;

bool SendAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SendField(int fd, const std::string& text) {
    const std::uint64_t size = text.size();
    return SendAll(fd, &size, sizeof(size)) && SendAll(fd, text.data(), text.size());
}

bool ReceiveField(int fd, std::string* text) {
    std::uint64_t size = 0;
    if (!ReceiveAll(fd, &size, sizeof(size)) || size > kMaxField) return false;
    text->resize(size);
    return ReceiveAll(fd, text->data(), text->size());
}

cl_device_id ContextDevice(cl_context context) {
    cl_device_id device = nullptr;
    if (clGetContextInfo(context, CL_CONTEXT_DEVICES, sizeof(device), &device, nullptr) != CL_SUCCESS) return nullptr;
    return device;
}

// Builds each program requested on fd until the requests end; false when an answer cannot be sent.
bool Serve(ProgramBuilder& builder, int fd) {
    ProgramJob job;
    while (ReceiveProgramJob(fd, &job)) {
        ClProgram program;
        const unsigned char answer = builder.Get(job.source, job.options, L"", &program) == QOR_OK ? 0 : 1;
        if (!SendAll(fd, &answer, 1)) return false;
    }
    return true;
}

// Forks a worker for socket fd, one of the `count` from firstFd on, that ends
// with this process; the sockets before fd but the first are closed here
// already. The child leaves by _exit: its copy of the OpenCL runtime lacks the
// device's threads, which exit handlers might wait for.
//
// The fork comes after OpenCL started those threads (PoCL's CPU device starts
// them with the platform, so no build can come before them). It cannot deadlock:
// this process never queues a command, so they only ever sleep on their
// queue's condition, whose lock they give up while they sleep and which only
// queueing and tearing the device down take, neither of which a child does;
// the forking thread holds no lock (no OpenCL call is under way), and the C
// library keeps its allocator and stdio usable across fork. A child that hung
// all the same would be ended at the pool's answer limit, its job built by
// the parent.
void ForkWorker(ProgramBuilder& builder, int fd, int firstFd, unsigned count) {
    const pid_t parent = getpid();
    if (fork() != 0) return;
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(1);
    close(firstFd);
    for (int other = fd + 1; other < firstFd + static_cast<int>(count); ++other) close(other);
    _exit(Serve(builder, fd) ? 0 : 1);
}

}  // namespace

bool SendCacheFolder(int fd, const std::string& folder) { return SendField(fd, folder); }

bool ReceiveCacheFolder(int fd, std::string* folder) { return ReceiveField(fd, folder); }

bool SendProgramJob(int fd, const ProgramJob& job) {
    return SendField(fd, job.source) && SendField(fd, job.options);
}

bool ReceiveProgramJob(int fd, ProgramJob* job) {
    return ReceiveField(fd, &job->source) && ReceiveField(fd, &job->options);
}

int RunProgramWorkers(int firstFd, unsigned count) {
    std::string folder;
    if (count == 0 || !ReceiveCacheFolder(firstFd, &folder)) return 1;
    ClDevice* created = nullptr;
    if (ClDevice::Create(QOR_MEMORY_OPENCL, &created) != QOR_OK) return 1;
    QORPtr<ClDevice> device(created, false);
    const cl_device_id clDevice = ContextDevice(device->GetClContext());
    if (!clDevice) return 1;
    // The same device and header as the parent's, so the entries it stores are the parent's.
    ProgramBuilder builder(device->GetClContext(), clDevice, device->GetPlaneHeaderBytes(),
                           ProgramBinaryCache(std::move(folder)), std::string());
    builder.Preload();
    // Each other socket goes to a worker of its own; here it is closed, so that
    // the other end sees it gone when no worker could be forked for it.
    for (unsigned i = 1; i < count; ++i) {
        const int fd = firstFd + static_cast<int>(i);
        ForkWorker(builder, fd, firstFd, count);
        close(fd);
    }
    const bool served = Serve(builder, firstFd);
    while (wait(nullptr) > 0 || errno == EINTR) {
    }
    // What the workers built is in the cache: tearing OpenCL and LLVM down
    // (the kernel library's parsed module among them) would only hold up the
    // parent, which waits for this process.
    _exit(served ? 0 : 1);
}

}  // namespace qor::detail
