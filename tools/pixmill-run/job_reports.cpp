/*
 * Switches the timing logger on before a profiled job, then reports on standard error where the
 * profile and the kernel dumps were left.
 */
#include "job_reports.h"

#include <cstdio>

#include "qor/perf.h"
#include "qor/runtime.h"

namespace pixmill_run {

using namespace qor;

JobReports::JobReports(bool profile, bool dumps, const std::wstring& instanceName)
    : m_profile(profile), m_dumps(dumps), m_instanceName(instanceName) {
    // Recording has to start with construction: calls made before this object exists are not in
    // the summary that Finish writes.
    if (m_profile) QORPerformanceMonitorLogger::SetEnabled(true);
}

void JobReports::Finish() const {
    const std::string folder = qor_from_unicode_to_utf8(QORPerformanceMonitorLogger::GetFolder().c_str());
    // The profile line depends on WriteRecords succeeding, while the dumps line below follows its
    // flag alone.
    if (m_profile) {
        std::wstring timing;
        // A summary that cannot be written has been shown as a warning.
        if (QORPerformanceMonitorLogger::WriteRecords(&timing) == QOR_OK)
            std::fprintf(stderr, "pixmill-run: profile in %s (%s.*.txt: counters, timing.txt: timed calls)\n",
                         folder.c_str(), qor_from_unicode_to_utf8(m_instanceName.c_str()).c_str());
    }
    if (m_dumps)
        std::fprintf(stderr, "pixmill-run: kernel dumps in %s/%s\n", folder.c_str(),
                     qor_from_unicode_to_utf8(m_instanceName.c_str()).c_str());
}

}  // namespace pixmill_run
