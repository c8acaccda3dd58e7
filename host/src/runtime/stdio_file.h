// A C stdio file closed with its holder; release() it to see fclose's result.
#pragma once

#include <cstdio>
#include <memory>

namespace qor::detail {

struct StdioFileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

}  // namespace qor::detail
