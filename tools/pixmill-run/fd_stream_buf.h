// An output stream buffer over a file descriptor that keeps the system's
// reason when a write fails.
#pragma once

#include <streambuf>
#include <string>
#include <vector>

namespace pixmill_run {

class FdStreamBuf : public std::streambuf {
public:
    // name: how messages call the output. The descriptor stays the caller's.
    FdStreamBuf(int fd, std::string name);
    FdStreamBuf(const FdStreamBuf&) = delete;
    FdStreamBuf& operator=(const FdStreamBuf&) = delete;

    // "could not write the output NAME: reason" for the first failed write.
    std::string FailureText() const;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    // Writes everything or records why not.
    bool WriteAll(const char* data, std::size_t size);
    bool Drain();

    int m_fd;
    std::string m_name;
    int m_error = 0;
    std::vector<char> m_buffer;
};

}  // namespace pixmill_run
