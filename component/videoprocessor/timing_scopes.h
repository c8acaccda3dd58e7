// Timing records of the component's entry points for the performance logger.
// Both scopes do nothing while the logger is disabled.
#pragma once

#include "qor/types.h"

namespace qor {

// Tags the calling thread's work with a frame tag; the outermost scope adds
// one thread record (kind 2) spanning its life.
class ThreadTimingScope {
public:
    ThreadTimingScope(const char* name, qor_int64 tag);
    ~ThreadTimingScope();
    ThreadTimingScope(const ThreadTimingScope&) = delete;
    ThreadTimingScope& operator=(const ThreadTimingScope&) = delete;

private:
    const char* m_name;
    qor_int64 m_tag;
    bool m_enabled;
    qor_int64 m_previousTag = -1;
    qor_int64 m_start = 0;
};

// Adds one function record (kind 0) at its scope depth.
class FunctionTimingScope {
public:
    explicit FunctionTimingScope(const char* name);
    ~FunctionTimingScope();
    FunctionTimingScope(const FunctionTimingScope&) = delete;
    FunctionTimingScope& operator=(const FunctionTimingScope&) = delete;

private:
    const char* m_name;
    bool m_enabled;
    qor_int32 m_depth = 0;
    qor_int64 m_start = 0;
};

}  // namespace qor
