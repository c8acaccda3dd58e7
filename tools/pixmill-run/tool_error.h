// The one error the tool reports: a message for the user, printed as one line.
#pragma once

#include <stdexcept>
#include <string>

namespace pixmill_run {

class ToolError : public std::runtime_error {
public:
    explicit ToolError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace pixmill_run
