/*
 * Makes text fit to quote in a message by walking it once, one character at a time. Printable
 * ASCII and well-formed UTF-8 sequences are copied, while control characters and stray bytes
 * become escapes. Quoted excerpts and paths go through the same walk, paths with a larger limit.
 */
#include "message_text.h"

#include <array>

namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7f;
constexpr unsigned char kFirstNonAscii = 0x80;

std::string hexEscape(unsigned char byte)
{
    constexpr std::array<char, 16> kHexDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    // The high four bits pick the first digit and the low four the second: 0x1b gives "\x1b".
    return {'\\', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xf]};
}

std::string controlEscape(unsigned char byte)
{
    switch (byte) {
    case '\0': return "\\0";
    case '\t': return "\\t";
    case '\r': return "\\r";
    case '\n': return "\\n";
    default: return hexEscape(byte);
    }
}

// The length of the well-formed UTF-8 sequence at the start of text, 0 when
// there is none (a stray continuation byte, an overlong or cut sequence).
std::size_t utf8SequenceLength(std::string_view text)
{
    // Reads the first byte unchecked, so text must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // 0xc0 and 0xc1 are left out, as they could only begin overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0;  // no overlong forms
        if (lead == 0xed)
            high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0)
            low = 0x90;
        if (lead == 0xf4)
            high = 0x8f;  // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    // Only the second byte has the narrowed range; later ones may be anything from 0x80 to 0xbf.
    // So e0 80 80 fails at its second byte, while e0 a0 80 passes.
    for (std::size_t i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

}  // namespace

std::string InputExcerpt(std::string_view input, std::size_t maxCharacters)
{
    std::string out;
    std::size_t characters = 0;
    std::size_t i = 0;
    while (i < input.size()) {
        // Tested only while input remains, so a text of exactly maxCharacters characters gets no
        // ellipsis.
        if (characters == maxCharacters) {
            out += kEllipsis;
            break;
        }
        const auto byte = static_cast<unsigned char>(input[i]);
        if (byte < kFirstPrintable || byte == kDelete) {
            out += controlEscape(byte);
            ++i;
        } else if (byte < kFirstNonAscii) {
            out.push_back(input[i]);
            ++i;
        } else if (const std::size_t length = utf8SequenceLength(input.substr(i)); length > 0) {
            out += input.substr(i, length);
            i += length;
        } else {
            // Only one byte is consumed, so a well-formed sequence right after a stray byte is
            // still recognized.
            out += hexEscape(byte);
            ++i;
        }
        // An escape counts as one character although it adds up to four to the output.
        ++characters;
    }
    return out;
}

std::string QuotedExcerpt(std::string_view input) { return "\"" + InputExcerpt(input) + "\""; }

std::string PathForMessage(const std::filesystem::path& path)
{
    return InputExcerpt(path.string(), kMaxQuotedPathCharacters);
}
