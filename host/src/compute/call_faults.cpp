/*
 * Counts a compute device's calls per kind and answers an armed result for one chosen call, using
 * atomics instead of a lock; the free functions find the device's counters through its interface
 * pointer.
 */
#include "compute/call_faults.h"

#include "compute/cl_device_impl.h"

namespace qor::detail {

QOR_RESULT CallFaults::Next(QORStandinCall kind) {
    Kind& k = m_kinds[static_cast<qor_uint32>(kind)];
    const qor_uint64 call = k.calls.fetch_add(1) + 1;
    return call == k.failAt.load() ? k.result.load() : QOR_OK;
}

qor_uint64 CallFaults::Count(QORStandinCall kind) const { return m_kinds[static_cast<qor_uint32>(kind)].calls.load(); }

void CallFaults::Arm(QORStandinCall kind, qor_uint64 n, QOR_RESULT result) {
    Kind& k = m_kinds[static_cast<qor_uint32>(kind)];
    // Stored before failAt, so a call that meets the new count also finds its result.
    k.result.store(result);
    // Turns n into an absolute count: after 5 calls, n 2 stores 7. Calls are numbered from 1, so 0
    // matches none.
    k.failAt.store(n == 0 ? 0 : k.calls.load() + n);
}

}  // namespace qor::detail

namespace qor {

namespace {

detail::CallFaults* FaultsOf(QORInterface* compute, QORStandinCall kind) {
    auto* device = dynamic_cast<detail::ClDeviceImpl*>(compute);
    return device && static_cast<qor_uint32>(kind) < QOR_STANDIN_CALL_KINDS ? &device->Faults() : nullptr;
}

}  // namespace

qor_uint64 QORStandinCallCount(QORInterface* compute, QORStandinCall kind) {
    detail::CallFaults* faults = FaultsOf(compute, kind);
    return faults ? faults->Count(kind) : 0;
}

QOR_RESULT QORStandinFailCall(QORInterface* compute, QORStandinCall kind, qor_uint64 n, QOR_RESULT result) {
    detail::CallFaults* faults = FaultsOf(compute, kind);
    if (!faults) return QOR_INVALID_ARGUMENT;
    faults->Arm(kind, n, result);
    return QOR_OK;
}

}  // namespace qor
