#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <streambuf>
#include <system_error>

// Thrown by a command that stops because its output has failed; the caller
// that owns the output reports why.
struct OutputFailed {};

// Flushes out; throws OutputFailed when this or any write before it failed, so
// that a command stops at once instead of calculating for an output that is gone.
void FlushChecked(std::ostream& out);

// A stream buffer that writes to a file descriptor and keeps the reason of the
// first failed write; from then on it writes nothing more and every write fails.
class DescriptorOutputBuffer : public std::streambuf {
public:
    explicit DescriptorOutputBuffer(int fd);
    ~DescriptorOutputBuffer() override;
    DescriptorOutputBuffer(const DescriptorOutputBuffer&) = delete;
    DescriptorOutputBuffer& operator=(const DescriptorOutputBuffer&) = delete;

    // Empty while every write has succeeded.
    std::error_code error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    bool writeBuffered();

    int fd_;
    std::error_code error_;
    std::array<char, kBufferBytes> buffer_{};
};

// Runs command with standard output through a DescriptorOutputBuffer and
// flushes it at the end. When a write has failed, or standard output is closed
// from the start, err gets "isotope-pattern: cannot write the output: <reason>"
// and the result is kExitCalculationFailed; a pipe closed by its reader ends it
// quietly with that code. Otherwise the command's exit code.
int RunWithCheckedOutput(const std::function<int(std::ostream& out)>& command, std::ostream& err);
