/*
 * Turns program source into built OpenCL programs, and keeps them in m_built by source and
 * options. Prepare loads what the binary cache holds and hands the rest to a worker pool; Get then
 * looks in m_built, waits for the workers, tries the cache, and last builds from source and stores
 * the binary. Prepare, Get and Preload hold m_lock for their whole run, so builds in this process
 * take turns, and the private methods rely on that lock instead of taking it.
 */
#include "compute/program_builder.h"

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "compute/builtin_declarations.h"
#include "compute/compute_trace.h"
#include "qor/runtime.h"

extern const char qorhost_prelude_cl[];
extern const unsigned long qorhost_prelude_cl_size;

namespace qor::detail {
namespace {

std::string DeviceText(cl_device_id device, cl_device_info what) {
    size_t size = 0;
    if (clGetDeviceInfo(device, what, 0, nullptr, &size) != CL_SUCCESS || size == 0) return std::string();
    std::string text(size, '\0');
    clGetDeviceInfo(device, what, size, text.data(), nullptr);
    // The reported size counts the terminating null: 12 bytes make a text of 11 characters.
    text.resize(size - 1);
    return text;
}

std::string BuildLog(cl_program program, cl_device_id device) {
    size_t size = 0;
    if (clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &size) != CL_SUCCESS || size == 0)
        return std::string();
    std::string log(size, '\0');
    clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, size, log.data(), nullptr);
    log.resize(size - 1);
    return log;
}

std::vector<unsigned char> Binary(cl_program program) {
    size_t size = 0;
    // The query fills one size_t per device of the program; there is room for one, as programs
    // here are created for a single device.
    if (clGetProgramInfo(program, CL_PROGRAM_BINARY_SIZES, sizeof(size), &size, nullptr) != CL_SUCCESS || size == 0)
        return {};
    std::vector<unsigned char> binary(size);
    unsigned char* data = binary.data();
    // CL_PROGRAM_BINARIES takes an array of pointers, one per device, and writes each binary where
    // its pointer leads. So the size passed is that of the pointer, not of the binary.
    if (clGetProgramInfo(program, CL_PROGRAM_BINARIES, sizeof(data), &data, nullptr) != CL_SUCCESS) return {};
    return binary;
}

// How long a program's build is likely to take, as source bytes: PoCL makes
// each stretch of a kernel between barriers a work-item loop of its own, and
// each barrier the source calls adds about a quarter (a kernel of 23 barriers
// and 9.5 KB took longer than all but one of 28 KB).
std::size_t BuildWeight(const std::string& source) {
    std::size_t barriers = 0;
    for (std::size_t at = source.find("barrier("); at != std::string::npos; at = source.find("barrier(", at + 1))
        ++barriers;
    // 8000 bytes with 4 barriers weigh 8000 * (4 + 4) / 4 = 16000, as much as 16000 bytes without
    // any. Only the order of builds depends on this, so a rough count of the text is enough.
    return source.size() * (4 + barriers) / 4;
}

}  // namespace

ProgramBuilder::ProgramBuilder(cl_context context, cl_device_id device, qor_size planeHeaderBytes,
                               ProgramBinaryCache cache, std::string worker)
    : m_context(context),
      m_device(device),
      m_textHead("#define QOR_PLANE_HEADER_BYTES " + std::to_string(planeHeaderBytes) + "\n" +
                 std::string(qorhost_prelude_cl, qorhost_prelude_cl_size) + "\n#line 1\n"),
      m_deviceIdentity(DeviceText(device, CL_DEVICE_NAME) + "\n" + DeviceText(device, CL_DEVICE_VERSION) + "\n" +
                       DeviceText(device, CL_DRIVER_VERSION)),
      m_cache(std::move(cache)),
      m_worker(std::move(worker)) {}

std::string ProgramBuilder::Identity(const std::string& text, const std::string& options) const {
    // The null characters keep the parts apart, so that text moved from the options to the source
    // gives another identity. Since text begins with m_textHead, a changed prelude or header size
    // also makes old cache entries unmatched.
    return m_deviceIdentity + '\0' + options + '\0' + text;
}

void ProgramBuilder::Prepare(const std::vector<ProgramJob>& programs) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The pool of an earlier Prepare is ended before a new list is worked out.
    m_workers.reset();
    std::vector<ProgramJob> missing;
    std::vector<std::pair<const ProgramJob*, std::vector<unsigned char>>> cached;
    std::set<std::pair<std::string, std::string>> seen;
    for (const ProgramJob& p : programs) {
        auto key = std::make_pair(p.source, p.options);
        // Skips programs already built and repeats within the list, so that no two workers get the
        // same job.
        if (m_built.count(key) || !seen.insert(std::move(key)).second) continue;
        std::vector<unsigned char> binary;
        if (m_cache.Load(Identity(m_textHead + p.source, p.options), &binary))
            cached.emplace_back(&p, std::move(binary));
        else
            missing.push_back(p);
    }
    // Workers hand their programs over through the cache: without it they would build in vain.
    std::string problem;
    if (!missing.empty() && !m_worker.empty()) problem = m_cache.WriteProblem();
    if (!problem.empty()) WarnNotStored(problem);
    if (!missing.empty() && !m_worker.empty() && problem.empty()) {
        // hardware_concurrency may return 0 when the count is unknown; one worker is the least.
        const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
        // The likeliest to take longest first: a long build taken last ends last.
        std::vector<std::pair<std::size_t, ProgramJob>> weighed;
        // std::move is only a cast here: the job is moved inside emplace_back, after BuildWeight
        // has read its source. The loop after the sort refills the emptied slots of missing.
        for (ProgramJob& p : missing) weighed.emplace_back(BuildWeight(p.source), std::move(p));
        std::stable_sort(weighed.begin(), weighed.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (std::size_t i = 0; i < weighed.size(); ++i) missing[i] = std::move(weighed[i].second);
        m_workers = std::make_unique<ProgramWorkerPool>(m_worker, m_cache.Folder(), std::move(missing), workers);
    }
    // A cached program that does not load is built by Get.
    for (const auto& [p, binary] : cached) {
        // p points into the caller's list, which outlives this loop.
        const ProgramCacheEntryLock lock(m_cache, Identity(m_textHead + p->source, p->options));
        if (ClProgram program = FromBinary(binary, p->options))
            m_built.emplace(std::make_pair(p->source, p->options), std::move(program));
    }
}

QOR_RESULT ProgramBuilder::Get(const std::string& source, const std::string& options, const std::wstring& label,
                               ClProgram* out) {
    // Held through the build as well: a second caller for the same program waits here, then finds
    // it in m_built.
    std::lock_guard<std::mutex> guard(m_lock);
    auto key = std::make_pair(source, options);
    const auto found = m_built.find(key);
    if (found != m_built.end()) {
        *out = found->second;
        return QOR_OK;
    }
    // Runs before the cache is read, so that a binary stored by this program's worker is found
    // below. LoadStored takes in other programs that have ended meanwhile.
    if (m_workers) m_workers->Await(source, options, [this](const ProgramJob& p) { LoadStored(p); });
    const std::string text = m_textHead + source;
    const std::string identity = Identity(text, options);
    const ProgramCacheEntryLock lock(m_cache, identity);
    ClProgram program;
    std::vector<unsigned char> binary;
    // A binary that the driver rejects leaves program null, just like a cache miss, and the source
    // build follows.
    if (m_cache.Load(identity, &binary)) program = FromBinary(binary, options);
    if (!program) {
        program = FromSource(text, options, label);
        // Nothing enters m_built on failure, which is why the next call tries again.
        if (!program) return QOR_FAIL;
        std::string problem;
        // Failing to store costs only a warning; the program is still kept and returned.
        if (!m_cache.Store(identity, Binary(program.Get()), &problem)) WarnNotStored(problem);
    }
    // The copy retains the program, so the map and the caller each own a reference.
    m_built.emplace(std::move(key), program);
    *out = std::move(program);
    return QOR_OK;
}

// Runs as a callback of Await while Get holds m_lock, so it must not lock it again: std::mutex is
// not recursive. It gives up silently, since Get can still build the program.
void ProgramBuilder::LoadStored(const ProgramJob& p) {
    auto key = std::make_pair(p.source, p.options);
    if (m_built.count(key)) return;
    const std::string identity = Identity(m_textHead + p.source, p.options);
    const ProgramCacheEntryLock lock(m_cache, identity);
    std::vector<unsigned char> binary;
    if (!m_cache.Load(identity, &binary)) return;
    if (ClProgram program = FromBinary(binary, p.options)) m_built.emplace(std::move(key), std::move(program));
}

void ProgramBuilder::Preload() {
    std::lock_guard<std::mutex> guard(m_lock);
    const ProgramCacheEntryLock lock(m_cache, Identity(m_textHead, std::string()));
    // The returned program is released at once; a failure shows only in the trace.
    FromSource(m_textHead, std::string(), L"prelude");
}

void ProgramBuilder::WarnNotStored(const std::string& problem) {
    if (m_warnedNotStored) return;
    m_warnedNotStored = true;
    std::wstring message;
    qor_string_format(message, L"Built programs cannot be stored in %hs (%hs): every start builds them again",
                      m_cache.Folder().c_str(), problem.c_str());
    ComputeTrace(QOR_TRACE_WARNING, message);
}

ClProgram ProgramBuilder::FromBinary(const std::vector<unsigned char>& binary, const std::string& options) {
    const unsigned char* data = binary.data();
    const size_t size = binary.size();
    cl_int status = CL_SUCCESS, err = CL_SUCCESS;
    ClProgram program(clCreateProgramWithBinary(m_context, 1, &m_device, &size, &data, &status, &err));
    // The status of the device's binary is reported apart from err, so both are checked before
    // building. A program made from a binary still needs clBuildProgram before kernels can be
    // created. Failures are not traced, because callers fall back to the source.
    if (err != CL_SUCCESS || status != CL_SUCCESS ||
        clBuildProgram(program.Get(), 1, &m_device, options.c_str(), nullptr, nullptr) != CL_SUCCESS)
        return ClProgram();
    return program;
}

ClProgram ProgramBuilder::Compile(const std::string& text, const std::string& options, cl_int* err) {
    const char* data = text.c_str();
    const size_t size = text.size();
    ClProgram program(clCreateProgramWithSource(m_context, 1, &data, &size, err));
    // A null program means that creation failed. A failed build still returns the program, with
    // the error in *err, so that FromSource can read its log.
    if (ClFailed(*err, "clCreateProgramWithSource")) return ClProgram();
    *err = clBuildProgram(program.Get(), 1, &m_device, options.c_str(), nullptr, nullptr);
    return program;
}

ClProgram ProgramBuilder::FromSource(const std::string& text, const std::string& options, const std::wstring& label) {
    // First with only the built-ins that the text names; a text that names one
    // in a way the scan does not see builds with PoCL's whole header.
    const BuiltinDeclarations& builtins = BuiltinDeclarations::Embedded();
    cl_int err = CL_SUCCESS;
    if (!builtins.Empty()) {
        // Defining _OPENCL_H_ trips the include guard of the full header, leaving the declarations
        // put before the text. A failure here is not traced: source with a real error is built a
        // second time below, and that log is the one reported.
        ClProgram program = Compile(builtins.For(text) + text, options + " -D_OPENCL_H_", &err);
        if (err == CL_SUCCESS) return program;
    }
    ClProgram program = Compile(text, options, &err);
    // Creation failed, which Compile has already traced, and there is no program to take a log
    // from.
    if (!program) return ClProgram();
    if (err != CL_SUCCESS) {
        std::wstring message;
        qor_string_format(message, L"Build of program \"%ls\" (options \"%hs\") failed with OpenCL error %d:\n%hs",
                          label.c_str(), options.c_str(), static_cast<int>(err),
                          BuildLog(program.Get(), m_device).c_str());
        ComputeTrace(QOR_TRACE_ERROR, message);
        return ClProgram();
    }
    return program;
}

}  // namespace qor::detail
