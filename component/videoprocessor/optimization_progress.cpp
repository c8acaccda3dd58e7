/*
 * Merges the progress of consecutive builds into one percentage, calling the host only when that
 * changes.
 */
#include "videoprocessor/optimization_progress.h"

namespace qor {

oxa::OxaResult QOROxaCallback::ReportProgress(oxa::oxa_uint32 percent) {
    if (m_count == 0) return oxa::OxaResult::Ok;
    // With two types, 50 percent of the second gives (100 + 50) / 2 = 75.
    const qor_uint32 overall = (m_index * 100 + percent) / m_count;
    if (overall != m_last) {
        m_last = overall;
        if (m_callback) m_callback->ReportProgress(overall);
    }
    if (percent == 100) ++m_index;
    return oxa::OxaResult::Ok;
}

void QOROxaCallback::FinishMemoryType(qor_uint32 index) {
    // A type that reached 100 has already advanced m_index, so it is not counted twice.
    if (m_index == index) ReportProgress(100);
}

}  // namespace qor
