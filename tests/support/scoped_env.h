// Sets an environment variable for the lifetime of the object.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_support {

// Keeps the old value and restores it on destruction, so nested objects for one name must end in
// reverse order.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // Copied before setenv, which may invalidate getenv's pointer.
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Not copied: the string must outlive the object.
    const char* m_name;
    // No value means the variable was unset, unlike an empty string.
    std::optional<std::string> m_old;
};

}  // namespace testing_support
