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
    // Best effort: a folder that cannot be written leaves the cache empty.
    void Store(const std::string& identity, const std::vector<unsigned char>& binary) const;
    std::string EntryPath(const std::string& identity) const;

private:
    std::string m_folder;
};

}  // namespace qor::detail
