// Checks traces of the framework's failed-condition form.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/trace_capture.h"

namespace testing_support {

// Every captured record, and at least one, is condition traced from file.
inline void ExpectOnlyFailedCondition(const TraceCapture& traces, const std::wstring& file,
                                      const std::wstring& condition) {
    EXPECT_FALSE(traces.Records().empty());
    const std::wstring text = L"\"(" + condition + L") failed\\n\"";
    for (const auto& r : traces.Records()) {
        EXPECT_EQ(r.text, text);
        EXPECT_EQ(r.facility, L"FACILITYID");
        EXPECT_EQ(r.file, file);
        EXPECT_EQ(r.level, 0u);
    }
}

}  // namespace testing_support
