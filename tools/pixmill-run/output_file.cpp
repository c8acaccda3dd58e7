#include "output_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "tool_error.h"

namespace pixmill_run {

OutputFile::OutputFile(const std::string& path)
    : m_path(path), m_toStdout(path == "-"), m_stdout(std::cout.rdbuf()) {
    if (m_toStdout) return;
    std::string pattern = path + ".partial-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) throw ToolError("could not create the output " + path + ": " + std::strerror(errno));
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    m_tempPath = pattern;
    m_file.open(m_tempPath, std::ios::binary | std::ios::trunc);
    if (!m_file) {
        std::remove(m_tempPath.c_str());
        throw ToolError("could not open the output " + path);
    }
}

OutputFile::~OutputFile() {
    if (!m_toStdout && !m_committed) {
        m_file.close();
        std::remove(m_tempPath.c_str());
    }
}

void OutputFile::Commit() {
    if (m_toStdout) {
        m_stdout.flush();
        if (!m_stdout) throw ToolError("could not write the output");
        m_committed = true;
        return;
    }
    m_file.close();
    if (!m_file) throw ToolError("could not write the output " + m_path);
    if (std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        throw ToolError("could not name the output " + m_path + ": " + std::strerror(errno));
    m_committed = true;
}

}  // namespace pixmill_run
