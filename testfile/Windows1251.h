#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The test file's code page, one byte per character, as a fixed table: the
// window encodes with it and the exporter decodes with it.
namespace Windows1251 {

// Stored for a character that the code page lacks.
inline constexpr char Unmappable = '?';
// What the one undefined byte, 0x98, reads as.
inline constexpr char16_t Undefined = u'\uFFFD';

// The character of each byte.
extern const std::array<char16_t, 256> ToUnicode;

// Each byte's character in UTF-8, up to three bytes, padded with zeros, so
// that a decoder can copy four bytes and move on by size.
struct Utf8Sequence
{
    std::uint8_t size;
    char bytes[3];
};
extern const std::array<Utf8Sequence, 256> ToUtf8;

// The byte of a character, or Unmappable when the code page lacks it
// (U+FFFD and U+0098 included).
[[nodiscard]] char fromUnicode(char32_t character);

// Bytes of the code page as UTF-16 text, one character each (0x98 as
// Undefined): what a reader of the file gets.
[[nodiscard]] std::u16string toUtf16(std::string_view bytes);

// UTF-16 text as bytes of the code page, one byte per character: a
// surrogate pair is one character, and a lone surrogate becomes Unmappable.
[[nodiscard]] std::string fromUtf16(std::u16string_view text);

} // namespace Windows1251
