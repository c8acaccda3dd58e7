// How many frames a job gives. The component makes a fixed number of outputs
// from each input (one per field of an interlaced frame; the frame-rate
// conversion's pattern at 24, 25 and 30 fps; else one), and its output lags
// its input by a few outputs. At the end of the input the tool submits the
// last input again, with the presentation times that follow, until those
// lagging outputs are out: a job writes the outputs of its inputs plus the
// lag, and the last of them show the last input.
#pragma once

#include <cstdint>
#include <vector>

#include "y4m_format.h"

namespace pixmill_run {

// The settings of the component that decide the accounting.
struct JobSettings {
    bool frameRateConversion = false;
    int deinterlacingMode = 2;  // Bob
    bool pulldownDetection = false;
};

class FrameAccounting {
public:
    FrameAccounting(const Y4mFormat& format, const JobSettings& settings);

    // The outputs by which the component's output lags its input.
    int Lag() const { return m_lag; }
    // The frames a job over that many input frames writes: the outputs of
    // its inputs and, when there is any input, the lag.
    long JobOutputs(long inputs) const;
    // The output's frame rate: the input's times the outputs per input, reduced.
    void OutputRate(std::int64_t* num, std::int64_t* den) const;

private:
    Y4mFormat m_format;
    std::vector<int> m_groups;  // outputs per input, in turn
    int m_lag = 0;
};

}  // namespace pixmill_run
