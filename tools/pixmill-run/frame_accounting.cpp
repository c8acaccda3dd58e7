#include "frame_accounting.h"

#include <numeric>
#include "stream_timing.h"

namespace pixmill_run {

namespace {

constexpr int kDirectional = 5;

// The component's choice: the input rate rounded to a whole number of frames
// per second selects the pattern at 24, 25 and 30.
std::vector<int> FrcGroups(std::int64_t duration) {
    if (duration <= 0) return {};
    switch (static_cast<std::int64_t>(10000000.0 / static_cast<double>(duration) + 0.5)) {
        case 24: return {3, 2};
        case 25: return {3, 2, 3, 2, 2};
        case 30: return {2};
        default: return {};
    }
}

// The lag of the conversion: its queue passes on the reference two input
// frames back, and once its coefficients run one output late the made
// pictures follow one output later (at 24 and 25 fps).
int FrcLag(const std::vector<int>& groups) { return groups.size() == 1 ? 4 : 6; }

}  // namespace

FrameAccounting::FrameAccounting(const Y4mFormat& format, const JobSettings& settings) : m_format(format) {
    if (format.interlace != Y4mInterlace::Progressive) {
        // Each deinterlacer shows a field once the one after it is known;
        // the directional one once the second after it is. A locked film
        // cadence holds for up to two of the repeated input's fields, which
        // break it; then the deinterlacer shows the last field.
        m_groups = {2};
        m_lag = (settings.deinterlacingMode == kDirectional ? 2 : 1) + (settings.pulldownDetection ? 2 : 0);
        return;
    }
    if (settings.frameRateConversion) m_groups = FrcGroups(FrameDuration(format));
    if (m_groups.empty()) {
        m_groups = {1};
        return;
    }
    m_lag = FrcLag(m_groups);
}

long FrameAccounting::JobOutputs(long inputs) const {
    if (inputs <= 0) return 0;
    const long cycle = std::accumulate(m_groups.begin(), m_groups.end(), 0L);
    const long groups = static_cast<long>(m_groups.size());
    long outputs = inputs / groups * cycle;
    for (long i = 0; i < inputs % groups; ++i) outputs += m_groups[static_cast<std::size_t>(i)];
    return outputs + m_lag;
}

void FrameAccounting::OutputRate(std::int64_t* num, std::int64_t* den) const {
    // Rate terms are at most 10^9 and a cycle at most 12 outputs: no overflow.
    *num = m_format.rateNum * std::accumulate(m_groups.begin(), m_groups.end(), std::int64_t{0});
    *den = m_format.rateDen * static_cast<std::int64_t>(m_groups.size());
    const std::int64_t g = std::gcd(*num, *den);
    *num /= g;
    *den /= g;
}

}  // namespace pixmill_run
