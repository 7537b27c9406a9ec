#include "checked_output.h"

#include "commands.h"

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <unistd.h>

void FlushChecked(std::ostream& out)
{
    out.flush();
    if (!out)
        throw OutputFailed{};
}

DescriptorOutputBuffer::DescriptorOutputBuffer(int fd) : fd_(fd)
{
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutputBuffer::~DescriptorOutputBuffer()
{
    // Output of a run that ends by an exception is not lost; its exit code
    // already tells of a failure.
    writeBuffered();
}

DescriptorOutputBuffer::int_type DescriptorOutputBuffer::overflow(int_type c)
{
    if (!writeBuffered())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int DescriptorOutputBuffer::sync()
{
    return writeBuffered() ? 0 : -1;
}

bool DescriptorOutputBuffer::writeBuffered()
{
    const char* next = pbase();
    const char* const end = pptr();
    while (!error_ && next < end) {
        const ssize_t n = ::write(fd_, next, static_cast<std::size_t>(end - next));
        if (n >= 0) {
            next += n;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // An output left non-blocking by whoever opened it: wait until it takes more.
            pollfd ready{fd_, POLLOUT, 0};
            ::poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            error_ = std::error_code(errno, std::system_category());
        }
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return !error_;
}

int RunWithCheckedOutput(const std::function<int(std::ostream& out)>& command, std::ostream& err)
{
    // With standard output closed, the first file the command opens would take
    // its place and receive the output.
    if (::fcntl(STDOUT_FILENO, F_GETFD) < 0) {
        err << kMessagePrefix << "cannot write the output: "
            << std::error_code(errno, std::system_category()).message() << '\n';
        return kExitCalculationFailed;
    }
    DescriptorOutputBuffer buffer(STDOUT_FILENO);
    std::ostream out(&buffer);
    int exitCode = kExitCalculationFailed;
    try {
        exitCode = command(out);
    } catch (const OutputFailed&) {
    }
    out.flush();
    if (!buffer.error())
        return exitCode;
    if (buffer.error() != std::errc::broken_pipe)
        err << kMessagePrefix << "cannot write the output: " << buffer.error().message() << '\n';
    return kExitCalculationFailed;
}
