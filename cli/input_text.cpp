/*
 * Turns a command-line word into text: kStandardInputWord drains the given stream, while a
 * different word is read as a file path. Both ways take the same maxBytes limit, and a stream that
 * fails or runs over it ends in a CalculationError.
 */
#include "input_text.h"

#include "calculation_error.h"
#include "formula_batch.h"
#include "message_text.h"
#include "text_file.h"

#include <array>
#include <istream>
#include <system_error>

namespace {

constexpr std::size_t kReadChunkBytes = 64 * 1024;

std::string readStandardInput(std::istream& in, std::uintmax_t maxBytes)
{
    std::string text;
    std::array<char, kReadChunkBytes> chunk{};
    try {
        for (;;) {
            // Reading from the buffer directly lets a std::system_error it throws reach the catch
            // below; the stream's own read functions would swallow it and set badbit.
            const std::streamsize n = in.rdbuf()->sgetn(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            if (n <= 0)
                return text;
            text.append(chunk.data(), static_cast<std::size_t>(n));
            // Checked after the append, so exactly maxBytes is still accepted.
            if (text.size() > maxBytes)
                throw CalculationError("Standard input holds more than " + std::to_string(maxBytes)
                                       + " bytes; more is not read.");
        }
    } catch (const std::system_error& e) {
        throw CalculationError("Standard input cannot be read: " + e.code().message() + ".");
    }
}

}  // namespace

std::string ReadInputText(const std::string& word, std::istream& in, std::uintmax_t maxBytes,
                          const std::string& what)
{
    if (word == kStandardInputWord)
        return readStandardInput(in, maxBytes);
    return ReadTextFile(word, maxBytes, what + " " + PathForMessage(word));
}
