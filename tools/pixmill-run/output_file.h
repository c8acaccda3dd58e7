// The tool's output: standard output, a device or pipe written in place
// (/dev/null), or a file that appears only when the job has succeeded
// (written beside it under a temporary name, then renamed).
#pragma once

#include <ostream>
#include <string>

#include "fd_stream_buf.h"

namespace pixmill_run {

class OutputFile {
public:
    // "-" is standard output. Creating the file checks that its folder exists
    // and takes a new file; ToolError names the cause when it does not.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& Stream() { return m_stream; }
    // Flushes and gives the file its name; until then it does not exist under it.
    void Commit();

private:
    bool OwnsFd() const { return m_path != "-"; }

    std::string m_path;
    std::string m_tempPath;  // empty when written in place
    int m_fd;
    bool m_committed = false;
    FdStreamBuf m_buffer;
    std::ostream m_stream;
};

// Removes the temporary file of the first OutputFile still alive, if any.
// Async-signal-safe: the signal thread and the SIGPIPE handler call it.
void RemoveTemporaryOutput();

}  // namespace pixmill_run
