// Counts a compute device's calls by kind and fails the one a test armed.
#pragma once

#include <array>
#include <atomic>

#include "qor/standin.h"

namespace qor::detail {

class CallFaults {
public:
    // Counts a call of kind: QOR_OK, or the armed result when it is the armed call.
    QOR_RESULT Next(QORStandinCall kind);
    qor_uint64 Count(QORStandinCall kind) const;
    // The n-th call of kind from now answers result; n 0 disarms.
    void Arm(QORStandinCall kind, qor_uint64 n, QOR_RESULT result);

private:
    struct Kind {
        std::atomic<qor_uint64> calls{0};
        std::atomic<qor_uint64> failAt{0};  // the count of the call that fails; 0: none
        std::atomic<QOR_RESULT> result{QOR_OK};
    };
    std::array<Kind, QOR_STANDIN_CALL_KINDS> m_kinds;
};

}  // namespace qor::detail
