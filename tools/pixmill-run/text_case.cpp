/*
 * Compares text regardless of case by lowering copies of both sides, so the callers' strings keep
 * their case.
 */
#include "text_case.h"

#include <algorithm>
#include <cctype>

namespace pixmill_run {

std::string Lower(std::string text) {
    // The parameter is unsigned because tolower is undefined for the negative values that a plain
    // char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

bool EndsWithIgnoringCase(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && SameIgnoringCase(text.substr(text.size() - end.size()), end);
}

}  // namespace pixmill_run
