/*
 * Feeds a stream from a file descriptor, refilling the buffer with one successful read() whenever
 * its characters are used up.
 */
#include "standard_input.h"

#include <cerrno>
#include <poll.h>
#include <system_error>
#include <unistd.h>

DescriptorInputBuffer::DescriptorInputBuffer(int fd) : fd_(fd)
{
    // Three equal pointers mean an empty get area, so the first character asked for leads to
    // underflow().
    setg(buffer_.data(), buffer_.data(), buffer_.data());
}

DescriptorInputBuffer::int_type DescriptorInputBuffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n > 0) {
            setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
            return traits_type::to_int_type(*gptr());
        }
        if (n == 0)
            return traits_type::eof();
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // An input left non-blocking by whoever opened it: wait for more.
            pollfd ready{fd_, POLLIN, 0};
            ::poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            // An interrupted read (EINTR) matches neither branch and is simply tried again.
            throw std::system_error(errno, std::system_category(), "read");
        }
    }
}
