// The text files that the performance monitor and its logger leave in the
// logger's folder.
#pragma once

#include <string>
#include <vector>

namespace qor::detail {

// Writes text as fileName in the logger's folder (created when missing) and
// gives its path; false, traced as a warning naming the file, when it fails.
bool WritePerfReport(const std::string& fileName, const std::string& text, std::wstring* path);

// value with three decimals.
std::string Fixed(double value);

// One line of a table: the first cell left-aligned in firstWidth characters,
// the others right-aligned in 12.
std::string Row(const std::vector<std::string>& cells, std::size_t firstWidth);

}  // namespace qor::detail
