#pragma once

#include <array>
#include <cstddef>
#include <streambuf>

// A stream buffer that reads a file descriptor, handing on whatever a read
// gives at once (a line from a pipe is there as soon as it is written). A read
// that fails throws std::system_error with the reason, which a plain stream
// would not tell from the end of the input.
class DescriptorInputBuffer : public std::streambuf {
public:
    explicit DescriptorInputBuffer(int fd);

protected:
    int_type underflow() override;

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    int fd_;
    std::array<char, kBufferBytes> buffer_{};
};
