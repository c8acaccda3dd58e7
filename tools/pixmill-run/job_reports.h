// What a job leaves beside its output when the component's debugging
// switches are on: the profile (ProfileDevice, ProfileProcessor: a report
// per counter group and a summary of the timed calls, in the timing logger's
// folder) and the kernel dumps (DumpKernels, in the instance's folder below
// it), with one line each on standard error saying where they went.
#pragma once

#include <string>

namespace pixmill_run {

class JobReports {
public:
    // With profile, the timing logger records from here on.
    JobReports(bool profile, bool dumps, const std::wstring& instanceName);

    // After the component's Shutdown, which ends its counter groups (each
    // writes its report) and closes the dump files: writes the timing summary
    // and prints the lines.
    void Finish() const;

private:
    bool m_profile;
    bool m_dumps;
    std::wstring m_instanceName;
};

}  // namespace pixmill_run
