// A regular file's bytes mapped read-only, so that the reading thread copies
// frames straight from the page cache instead of through read calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pixmill_run {

class FileMapping {
public:
    // The file's bytes as it is now; null when path is no regular file that
    // can be mapped (the caller then reads it as a stream).
    static std::unique_ptr<FileMapping> Open(const std::string& path);
    ~FileMapping();
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    std::size_t Size() const { return m_size; }
    // Hands copy the size bytes at offset (inside Size()). Every few dozen
    // MiB copied, the pages before them leave the process's page tables (the
    // page cache keeps them). False when the file shrank under the copy: its
    // pages went away.
    bool CopyOut(std::size_t offset, std::size_t size, const std::function<void(const std::uint8_t*)>& copy);

private:
    FileMapping(int fd, std::uint8_t* bytes, std::size_t size);

    int m_fd;
    std::uint8_t* m_bytes;  // mapped read-only
    std::size_t m_size;
    std::size_t m_dropped = 0;  // the bytes before it are out of the page tables
};

}  // namespace pixmill_run
