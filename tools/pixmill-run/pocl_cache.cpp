/*
 * Finds the folder PoCL would cache in and tries it out, creating it if needed, so that a problem
 * can be told in words.
 */
#include "pocl_cache.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace pixmill_run {

namespace {

// An unset variable and an empty one both come back empty, so either moves the choice to the next
// candidate.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string PoclCacheFolder() {
    if (!Variable("POCL_CACHE_DIR").empty()) return Variable("POCL_CACHE_DIR");
    if (!Variable("XDG_CACHE_HOME").empty()) return Variable("XDG_CACHE_HOME") + "/pocl";
    return Variable("HOME") + "/.cache/pocl";
}

}  // namespace

std::string PoclCacheProblem() {
    const std::string folder = PoclCacheFolder();
    const std::string prefix = "PoCL's cache folder " + folder + ": ";
    std::error_code error;
    // An existing folder is no error here, which is why its write permission is tested separately
    // below.
    std::filesystem::create_directories(folder, error);
    if (error) return prefix + error.message();
    if (!std::filesystem::is_directory(folder, error)) return prefix + "not a folder";
    if (access(folder.c_str(), W_OK) != 0) return prefix + std::strerror(errno);
    return std::string();
}

}  // namespace pixmill_run
