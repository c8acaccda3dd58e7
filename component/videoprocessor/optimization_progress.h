// Relays the kernel-build progress of several device Inits, one per memory
// type, to the host as one percentage that only grows.
#pragma once

#include "oxa/progress.h"
#include "qor/component.h"

namespace qor {

class QOROxaCallback : public oxa::OxaProgressCallback {
public:
    // callback may be null; count: number of memory types to build.
    QOROxaCallback(QORComponentOptimizationCallback* callback, qor_uint32 count)
        : m_callback(callback), m_count(count) {}

    // percent of the current memory type's build; 100 moves to the next type.
    oxa::OxaResult ReportProgress(oxa::oxa_uint32 percent) override;
    // Ends the current memory type's share when its build did not get to 100.
    void FinishMemoryType(qor_uint32 index);

private:
    QORComponentOptimizationCallback* m_callback;
    qor_uint32 m_count;
    qor_uint32 m_index = 0;
    qor_uint32 m_last = ~0u;
};

}  // namespace qor
