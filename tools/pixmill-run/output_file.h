// The tool's output: standard output, or a file that appears only when the
// job has succeeded (written beside it under a temporary name, then renamed).
#pragma once

#include <fstream>
#include <ostream>
#include <string>

namespace pixmill_run {

class OutputFile {
public:
    // "-" is standard output.
    explicit OutputFile(const std::string& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    std::ostream& Stream() { return m_toStdout ? static_cast<std::ostream&>(m_stdout) : m_file; }
    // Flushes and gives the file its name; until then it does not exist under it.
    void Commit();

private:
    std::string m_path;
    std::string m_tempPath;
    bool m_toStdout;
    bool m_committed = false;
    std::ofstream m_file;
    std::ostream m_stdout;
};

}  // namespace pixmill_run
