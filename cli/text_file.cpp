#include "text_file.h"

#include <array>
#include <fstream>

namespace {

constexpr std::size_t kReadChunkSize = 4096;

}  // namespace

std::optional<std::string> ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    return ReadAll(in);
}

std::optional<std::string> ReadAll(std::istream& in)
{
    // istream::read turns a failing read into badbit; the streambuf iterators
    // would let the exception escape.
    std::string text;
    std::array<char, kReadChunkSize> chunk{};
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0)
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad())
        return std::nullopt;
    return text;
}
