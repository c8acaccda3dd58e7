/*
 * Stores each built binary as one file laid out as magic, identity size, identity, binary size,
 * binary and checksum. Store writes that layout to a temporary file and renames it to the path
 * EntryPath derives from the identity; Load opens the same path and accepts the file only when
 * each part checks out. Neither takes the entry lock, so a caller that wants lookup, build and
 * store to run as one step holds a ProgramCacheEntryLock around them.
 */
#include "compute/program_cache.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "qor/compute.h"
#include "qor/runtime.h"
#include "runtime/stdio_file.h"

namespace qor::detail {
namespace {

constexpr char kMagic[8] = {'Q', 'O', 'R', 'P', 'R', 'G', '0', '1'};

// Passing an earlier result as hash continues it: hashing "b" from the hash of "a" equals hashing
// "ab".
std::uint64_t Fnv1a(const unsigned char* data, std::size_t size, std::uint64_t hash = 0xcbf29ce484222325ull) {
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
    return hash;
}

std::uint64_t Fnv1a(const std::string& text) {
    return Fnv1a(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// Seeding with the identity's hash ties the binary to its identity, as if both were hashed as one
// run of bytes.
std::uint64_t Checksum(const std::string& identity, const std::vector<unsigned char>& binary) {
    return Fnv1a(binary.data(), binary.size(), Fnv1a(identity));
}

// Numbers are stored in the machine's own byte order, so Load and Store must run on the same kind
// of machine.
bool ReadU64(std::FILE* f, std::uint64_t* v) { return std::fread(v, sizeof(*v), 1, f) == 1; }
bool WriteU64(std::FILE* f, std::uint64_t v) { return std::fwrite(&v, sizeof(v), 1, f) == 1; }

}  // namespace

std::string ProgramBinaryCache::DefaultFolder() {
    // A variable that is set but empty counts as unset. This folder is used as it stands, while
    // HOME=/home/u gives /home/u/.cache/qorhost/programs.
    if (const char* dir = std::getenv("QOR_PROGRAM_CACHE_DIR"); dir && *dir) return dir;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.cache";
    else
        return std::string();
    return base + "/qorhost/programs";
}

std::string ProgramBinaryCache::EntryPath(const std::string& identity) const {
    char name[32];
    // Sixteen hex digits, ".bin" and the terminator take 21 of the 32 bytes. Identities whose
    // hashes collide share a path: the later Store replaces the entry, and Load tells them apart
    // by the stored identity.
    std::snprintf(name, sizeof(name), "%016llx.bin", static_cast<unsigned long long>(Fnv1a(identity)));
    return m_folder + "/" + name;
}

bool ProgramBinaryCache::Load(const std::string& identity, std::vector<unsigned char>* binary) const {
    if (m_folder.empty()) return false;
    StdioFile f(std::fopen(EntryPath(identity).c_str(), "rb"));
    if (!f) return false;
    char magic[sizeof(kMagic)];
    std::uint64_t identitySize = 0, binarySize = 0, checksum = 0;
    // Comparing the size first means the buffer below is sized by the caller's identity, not by a
    // number from the file.
    if (std::fread(magic, sizeof(magic), 1, f.get()) != 1 || std::memcmp(magic, kMagic, sizeof(kMagic)) != 0 ||
        !ReadU64(f.get(), &identitySize) || identitySize != identity.size())
        return false;
    std::string stored(identity.size(), '\0');
    // The size is bounded at 2 GiB before it is used to allocate; zero is refused because Store
    // writes no empty binary.
    if (std::fread(stored.data(), 1, stored.size(), f.get()) != stored.size() || stored != identity ||
        !ReadU64(f.get(), &binarySize) || binarySize == 0 || binarySize > (std::uint64_t{1} << 31))
        return false;
    std::vector<unsigned char> bytes(binarySize);
    // A byte after the checksum also rejects the entry. *binary is assigned only after this, so a
    // failed Load leaves it as it was.
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || !ReadU64(f.get(), &checksum) ||
        checksum != Checksum(identity, bytes) || std::fgetc(f.get()) != EOF)
        return false;
    *binary = std::move(bytes);
    return true;
}

bool ProgramBinaryCache::Store(const std::string& identity, const std::vector<unsigned char>& binary,
                               std::string* problem) const {
    // Nothing is written for an empty binary, and *problem is left untouched.
    if (binary.empty()) return true;
    // The entry's own temporary file is the write probe: a failure gives its reason.
    *problem = FolderProblem();
    if (!problem->empty()) return false;
    // Written aside and renamed into place, so readers never see half an entry.
    static std::atomic<unsigned> counter{0};
    const std::string path = EntryPath(identity);
    // The process id keeps processes apart and the counter keeps threads apart. The file lies in
    // the entry's own folder because rename cannot cross file systems.
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    bool ok;
    {
        StdioFile f(std::fopen(temp.c_str(), "wb"));
        ok = f && std::fwrite(kMagic, sizeof(kMagic), 1, f.get()) == 1 && WriteU64(f.get(), identity.size()) &&
             std::fwrite(identity.data(), 1, identity.size(), f.get()) == identity.size() &&
             WriteU64(f.get(), binary.size()) &&
             std::fwrite(binary.data(), 1, binary.size(), f.get()) == binary.size() &&
             WriteU64(f.get(), Checksum(identity, binary));
        // Buffered bytes may reach the disk only on closing, so a full disk can show up here
        // first. release() keeps the holder from closing the file a second time.
        if (f && std::fclose(f.release()) != 0) ok = false;
    }
    if (ok && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    *problem = std::strerror(errno);
    // Comes after the reason is taken, since remove may change errno.
    std::remove(temp.c_str());
    return false;
}

std::string ProgramBinaryCache::FolderProblem() const {
    if (m_folder.empty()) return "no cache folder (neither QOR_PROGRAM_CACHE_DIR nor HOME is set)";
    if (qor_make_dir(qor_from_utf8_to_unicode(m_folder.c_str()).c_str()) != QOR_OK)
        return std::string("the folder cannot be created: ") + std::strerror(errno);
    return std::string();
}

std::string ProgramBinaryCache::WriteProblem() const {
    const std::string problem = FolderProblem();
    if (!problem.empty()) return problem;
    std::string probe = m_folder + "/.write-probe-XXXXXX";
    // mkstemp fills in the X's in place, so concurrent probes get different names.
    const int fd = mkstemp(probe.data());
    if (fd < 0) return std::strerror(errno);
    close(fd);
    unlink(probe.c_str());
    return std::string();
}

// Each failure leaves m_fd at -1: the caller goes on without a lock and the destructor has nothing
// to release.
ProgramCacheEntryLock::ProgramCacheEntryLock(const ProgramBinaryCache& cache, const std::string& identity) {
    if (cache.Folder().empty() ||
        qor_make_dir(qor_from_utf8_to_unicode(cache.Folder().c_str()).c_str()) != QOR_OK)
        return;
    std::string path = cache.EntryPath(identity);
    // The entry itself cannot carry the lock: Store renames a new file over it, and a lock on the
    // old file would no longer exclude anyone opening the new one.
    path.replace(path.size() - 4, 4, ".lock");
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) return;
    // Blocks until the holder lets go. The lock belongs to this open, so a thread that locks the
    // same identity twice waits for itself.
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        close(m_fd);
        m_fd = -1;
        return;
    }
}

ProgramCacheEntryLock::~ProgramCacheEntryLock() {
    if (m_fd >= 0) close(m_fd);  // closing releases the lock
}

}  // namespace qor::detail

namespace qor {

// Reads the environment anew on each call and, through WriteProblem, creates the folder when it is
// missing.
QORProgramCacheStatus QORGetProgramCacheStatus() {
    const detail::ProgramBinaryCache cache(detail::ProgramBinaryCache::DefaultFolder());
    return QORProgramCacheStatus{qor_from_utf8_to_unicode(cache.Folder().c_str()),
                                 qor_from_utf8_to_unicode(cache.WriteProblem().c_str())};
}

}  // namespace qor
