// A scripted stand-in driver and the debugger texts written while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qor/driver_dx11_video.h"
#include "qor/driver_dx9_video.h"
#include "qor/standin_driver.h"
#include "videoprocessor/capability_records.h"

namespace testing_support {

// Processor device GUIDs the default script lists.
inline const qor::QORGuid kProcessorGuidA{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
// SetUp puts only kProcessorGuidA into the script. A test that wants this one too lists it itself
// and calls Apply again.
inline const qor::QORGuid kProcessorGuidB{0x44444444, 0x5555, 0x6666, {8, 7, 6, 5, 4, 3, 2, 1}};

// Lays the records end to end as raw memory, so n records give n * sizeof(CapabilityResult) bytes.
// An empty list gives an empty answer and skips the memcpy, whose pointers could be null then.
inline std::vector<std::uint8_t> TypeTwoAnswer(const std::vector<qor::CapabilityResult>& records) {
    std::vector<std::uint8_t> bytes(records.size() * sizeof(qor::CapabilityResult));
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

template <class T>
T ReadAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    T v{};
    // The copy avoids a misaligned read, as the offset may be any byte. A value that would reach
    // past the end is not read in part: the zeroed v is returned. T must be trivially copyable.
    if (at + sizeof(T) <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof(T));
    return v;
}

// Tests edit script and then call Apply, because the driver goes on using the script it was last
// given. A subclass with its own SetUp or TearDown has to call these.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two char members serve only through their addresses, which give each interface a
        // distinct device pointer.
        script.dx9Devices = {&dx9Device};
        script.dx11Devices = {&dx11Device};
        script.processorGuids = {kProcessorGuidA};
        script.renderTargets[0] = {qor::platform::kFormatNV12};
        script.inputPool = 2;
        script.rateConversions = {{2, qor::platform::kProcessorCapsDeinterlaceAdaptive}};
        Apply();
        qor::platform::SetDebugOutputSink(&Sink, this);
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it must be removed before the fixture is
        // destroyed.
        qor::platform::SetDebugOutputSink(nullptr, nullptr);
        qor::standin::SetDriverScript({});
    }
    // Makes the script current and empties the call log.
    void Apply() { qor::standin::SetDriverScript(script); }

    // Calls of that name, in order.
    static std::vector<qor::standin::DriverCall> CallsNamed(const std::string& name) {
        std::vector<qor::standin::DriverCall> out;
        for (auto& c : qor::standin::DriverCalls())
            if (c.name == name) out.push_back(c);
        return out;
    }
    // The extension query calls, through either interface.
    static std::vector<qor::standin::DriverCall> QueryCalls() {
        std::vector<qor::standin::DriverCall> out;
        for (auto& c : qor::standin::DriverCalls())
            if (!c.header.empty() || c.name == "IDirectXVideoProcessor::VideoProcessBlt" ||
                c.name == "ID3D11VideoContext::VideoProcessorSetOutputExtension")
                out.push_back(c);
        return out;
    }

    qor::standin::DriverScript script;
    std::vector<std::wstring> debugTexts;
    char dx9Device = 0;
    char dx11Device = 0;

private:
    // Static because the driver side takes a plain function pointer; the fixture travels in user.
    static void Sink(const wchar_t* text, void* user) { static_cast<DriverTest*>(user)->debugTexts.push_back(text); }
};

}  // namespace testing_support
