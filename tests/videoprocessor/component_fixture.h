// A component over a stand-in context, with helpers to set and read its
// properties by value.
#pragma once

#include <gtest/gtest.h>

#include "qor/standin.h"
#include "support/trace_capture.h"
#include "videoprocessor/video_processor.h"

namespace testing_support {

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override { MakeComponent(qor::QORContextConfig{}); }
    // Replaces the component by one over a new context of that configuration.
    void MakeComponent(const qor::QORContextConfig& config);

    qor::QOR_RESULT Set(const wchar_t* name, qor::qor_int64 value);
    qor::QOR_RESULT Set(const wchar_t* name, const wchar_t* value);
    qor::QOR_RESULT SetBool(const wchar_t* name, bool value);
    qor::QOR_RESULT SetDouble(const wchar_t* name, double value);
    // The property's value; Empty when it cannot be read.
    qor::QORVariant Get(const wchar_t* name);

    TraceCapture traces;
    qor::QORPtr<qor::QORContext> context;
    qor::QORPtr<qor::QORVideoProcessorImpl> component;
};

}  // namespace testing_support
