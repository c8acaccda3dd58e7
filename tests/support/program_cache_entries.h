// The binaries a program cache folder holds (its lock files aside).
#pragma once

#include <filesystem>
#include <vector>

namespace testing_support {

inline std::vector<std::filesystem::path> ProgramCacheEntries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    if (std::filesystem::exists(folder))
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".bin") entries.push_back(e.path());
    return entries;
}

}  // namespace testing_support
