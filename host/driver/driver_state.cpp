// The stand-in driver's script, call log and object count.
#include "driver_state.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace qor::standin {

// The same value as ZTRExtensionGuid, kept as a separate constant.
const QORGuid kDriverExtensionGuid{0xEF00F9AC, 0x1C38, 0x4A82, {0xB5, 0xF9, 0xAC, 0x20, 0x79, 0xB1, 0x2C, 0x6F}};

namespace {

// The mutex guards the script, the log and the query counters; live is atomic, so objects can be
// counted without taking it.
struct State {
    std::mutex mutex;
    DriverScript script;
    std::vector<DriverCall> calls;
    std::array<qor_uint32, 5> queryCalls{};
    std::atomic<int> live{0};
};

State& TheState() {
    // Built on first use, which makes it available even to code running during static
    // initialization.
    static State state;
    return state;
}

}  // namespace

// A new script also restarts the log and the size/fill alternation. The live count stays, since
// existing objects outlast the change.
void SetDriverScript(const DriverScript& script) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.script = script;
    s.calls.clear();
    s.queryCalls = {};
}

std::vector<DriverCall> DriverCalls() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

void ClearDriverCalls() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
}

int DriverLiveObjects() { return TheState().live; }

namespace detail {

DriverScript CurrentScript() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.script;
}

QueryCall NextQueryCall(qor_uint32 type) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Odd calls of a type ask for the size and even ones fill, matching the pair RunQueries makes
    // per type. A type outside 1 to 5 makes at() throw.
    return s.queryCalls.at(type - 1)++ % 2 == 0 ? QueryCall::Size : QueryCall::Fill;
}

bool Contains(const std::vector<void*>& handles, void* handle) {
    return handle && std::find(handles.begin(), handles.end(), handle) != handles.end();
}

LoggedCall::LoggedCall(std::string name) { m_call.name = std::move(name); }

// Logging on destruction puts calls in the order they finish, so a nested call appears before its
// caller.
LoggedCall::~LoggedCall() {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.push_back(std::move(m_call));
}

platform::DriverResult LoggedCall::Scripted() const {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Failures are looked up by call name; a name the script does not list succeeds.
    const auto it = s.script.callFailures.find(m_call.name);
    return it == s.script.callFailures.end() ? platform::kDriverOk : it->second;
}

LiveObject::LiveObject() { ++TheState().live; }
LiveObject::~LiveObject() { --TheState().live; }

}  // namespace detail
}  // namespace qor::standin
