/*
 * Opens the output in one of three ways and hides the difference behind a stream. Standard output
 * and existing non-regular files are written directly; anything else goes to a temporary file that
 * Commit renames into place. Without a successful Commit, the destructor deletes the temporary.
 * One global slot holds a temporary path, so that a signal can remove the file without touching
 * the object.
 */
#include "output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tool_error.h"

namespace pixmill_run {

namespace {

// The temporary path that the signal thread or handler removes, written before
// the file exists and cleared only after it is gone or renamed.
char g_tempPath[PATH_MAX];
// Doubles as the owner mark of g_tempPath: while it is set, another OutputFile keeps its name to
// itself.
std::atomic<bool> g_tempPathSet{false};
static_assert(std::atomic<bool>::is_always_lock_free, "read in a signal handler");

std::string Reason() { return std::strerror(errno); }

int OpenInPlace(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) throw ToolError("could not open the output " + path + ": " + Reason());
    return fd;
}

// A new file beside path, registered for removal on a signal when the slot is free.
int CreateTemporary(const std::string& path, std::string* tempPath) {
    const std::string pattern = path + ".partial-XXXXXX";
    // The suffix adds 15 characters, and equality is refused too because the terminating zero
    // needs a place.
    if (pattern.size() >= sizeof(g_tempPath)) throw ToolError("the output name " + path + " is too long");
    const bool registered = !g_tempPathSet;
    std::string own = pattern;
    char* name = registered ? g_tempPath : own.data();
    if (registered) {
        std::memcpy(g_tempPath, pattern.c_str(), pattern.size() + 1);
        g_tempPathSet = true;
    }
    // mkostemp replaces the X's in the buffer it is given, so a registered name becomes the real
    // one in g_tempPath itself, with no later copy.
    const int fd = mkostemp(name, O_CLOEXEC);
    if (fd < 0) {
        // Taken first, before another call can change errno.
        const std::string reason = Reason();
        if (registered) g_tempPathSet = false;
        throw ToolError("could not create the output " + path + ": " + reason);
    }
    // The mask can only be read by setting it, hence the second call. mkostemp creates files as
    // 0600; with a mask of 022 the result here is 0644, as for an ordinary new file.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    *tempPath = name;
    return fd;
}

// The comparison keeps an unregistered OutputFile from clearing a slot that belongs to another.
void ForgetTemporary(const std::string& tempPath) {
    if (g_tempPathSet && tempPath == g_tempPath) g_tempPathSet = false;
}

// The descriptor to write path through; tempPath is set when it is a temporary file.
int OpenOutput(const std::string& path, std::string* tempPath) {
    if (path == "-") return STDOUT_FILENO;
    struct stat info {};
    // When stat fails, typically because nothing is there yet, creating the temporary reports any
    // real problem with the folder.
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) throw ToolError("the output " + path + " is a directory");
        if (!S_ISREG(info.st_mode)) return OpenInPlace(path);
    }
    return CreateTemporary(path, tempPath);
}

std::string OutputName(const std::string& path) { return path == "-" ? "(standard output)" : path; }

}  // namespace

void RemoveTemporaryOutput() {
    if (g_tempPathSet) unlink(g_tempPath);
}

// Relies on the declaration order of the members: m_tempPath must be constructed before m_fd,
// whose initializer fills it, and m_fd before the buffer that takes it.
OutputFile::OutputFile(const std::string& path)
    : m_path(path), m_fd(OpenOutput(path, &m_tempPath)), m_buffer(m_fd, OutputName(path)), m_stream(&m_buffer) {}

OutputFile::~OutputFile() {
    if (OwnsFd() && m_fd >= 0) close(m_fd);
    if (!m_tempPath.empty() && !m_committed) {
        unlink(m_tempPath.c_str());
        ForgetTemporary(m_tempPath);
    }
}

void OutputFile::Commit() {
    // Buffered bytes must reach the descriptor before it is closed.
    if (!m_stream.flush()) throw ToolError(m_buffer.FailureText());
    if (OwnsFd()) {
        const int closed = close(m_fd);
        // Cleared even when close fails, so that the destructor does not close the same number
        // again.
        m_fd = -1;
        if (closed != 0) throw ToolError("could not write the output " + m_path + ": " + Reason());
    }
    if (!m_tempPath.empty()) {
        // rename replaces an existing file in one step. On failure m_committed stays false and the
        // destructor removes the temporary.
        if (std::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
            throw ToolError("could not name the output " + m_path + ": " + Reason());
        ForgetTemporary(m_tempPath);
    }
    m_committed = true;
}

}  // namespace pixmill_run
