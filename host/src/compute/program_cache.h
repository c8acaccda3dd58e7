// On-disk cache of built program binaries. An entry is named after a hash of
// its identity (device, driver, program text, options) and holds the identity
// itself, so a stale, foreign or damaged entry is never taken for another.
#pragma once

#include <string>
#include <vector>

namespace qor::detail {

class ProgramBinaryCache {
public:
    // QOR_PROGRAM_CACHE_DIR, else $XDG_CACHE_HOME (or ~/.cache) + /qorhost/programs;
    // empty when no folder can be named.
    static std::string DefaultFolder();

    // An empty folder turns the cache off.
    explicit ProgramBinaryCache(std::string folder) : m_folder(std::move(folder)) {}
    const std::string& Folder() const { return m_folder; }

    // The binary stored for identity; false when there is none or it does not check out.
    bool Load(const std::string& identity, std::vector<unsigned char>* binary) const;
    // Best effort: false, with the reason in *problem, when the entry could not be written.
    bool Store(const std::string& identity, const std::vector<unsigned char>& binary, std::string* problem) const;
    // Why entries cannot be written into the folder (which it creates when
    // missing); empty when they can.
    std::string WriteProblem() const;
    std::string EntryPath(const std::string& identity) const;

private:
    // Why there is no folder to write into (none named, or it cannot be
    // created); empty when there is one.
    std::string FolderProblem() const;

    std::string m_folder;
};

// An exclusive lock on one entry, across processes, while it lives: the file
// beside the entry named ".lock" in place of ".bin". Processes that build or
// load the same program then take turns, so the OpenCL implementation never
// builds one program text twice at once into its own shared cache (PoCL's
// kernel cache is not safe for that: a concurrent build can leave a binary
// without its kernels). Best effort: without a folder nothing is locked.
class ProgramCacheEntryLock {
public:
    ProgramCacheEntryLock(const ProgramBinaryCache& cache, const std::string& identity);
    ~ProgramCacheEntryLock();
    ProgramCacheEntryLock(const ProgramCacheEntryLock&) = delete;
    ProgramCacheEntryLock& operator=(const ProgramCacheEntryLock&) = delete;

private:
    int m_fd = -1;
};

}  // namespace qor::detail
