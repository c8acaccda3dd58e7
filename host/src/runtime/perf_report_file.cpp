/*
 * Writes a finished report into the logger's folder and lays out fixed-width table rows for such
 * reports. WritePerfReport creates the folder, writes the file and closes it; a failure at one of
 * these steps is traced as a warning and returned as false. The path is set before the first step,
 * so the caller has it even after a failure.
 */
#include "runtime/perf_report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "qor/perf.h"
#include "qor/runtime.h"
#include "runtime/stdio_file.h"

namespace qor::detail {

namespace {

void TraceFailure(const std::wstring& path, int error) {
    QORTraceW(L"host/src/runtime/perf_report_file", __LINE__, QOR_TRACE_WARNING, L"QORPerformanceMonitor", 2,
              L"Could not write the profile report %ls: %hs", path.c_str(), std::strerror(error));
}

}  // namespace

bool WritePerfReport(const std::string& fileName, const std::string& text, std::wstring* path) {
    const std::wstring folder = QORPerformanceMonitorLogger::GetFolder();
    *path = folder + L"/" + qor_from_utf8_to_unicode(fileName.c_str());
    if (qor_make_dir(folder.c_str()) != QOR_OK) {
        TraceFailure(*path, errno);
        return false;
    }
    StdioFile file(std::fopen(qor_from_unicode_to_utf8(path->c_str()).c_str(), "w"));
    if (!file) {
        TraceFailure(*path, errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // Kept aside because the fclose below may change errno.
    const int error = errno;
    // Buffered text may reach the file only in fclose, so its result counts too; release() keeps
    // the holder from closing the file a second time.
    if (std::fclose(file.release()) != 0 || !written) {
        TraceFailure(*path, written ? errno : error);
        return false;
    }
    return true;
}

std::string Fixed(double value) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", value);
    return text;
}

std::string Row(const std::vector<std::string>& cells, std::size_t firstWidth) {
    constexpr std::size_t kWidth = 12;
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::size_t width = i == 0 ? firstWidth : kWidth;
        // A cell longer than its column is kept whole; the test also keeps the unsigned
        // subtraction from wrapping.
        const std::string pad(cells[i].size() < width ? width - cells[i].size() : 0, ' ');
        line += i == 0 ? cells[i] + pad : " " + pad + cells[i];
    }
    return line + "\n";
}

}  // namespace qor::detail
