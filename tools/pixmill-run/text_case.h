// Names that the user types in any case.
#pragma once

#include <string>

namespace pixmill_run {

// text with ASCII letters in lower case.
std::string Lower(std::string text);
bool SameIgnoringCase(const std::string& a, const std::string& b);
bool EndsWithIgnoringCase(const std::string& text, const std::string& end);

}  // namespace pixmill_run
