#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

// A short string: a length byte and a fixed slot of single-byte characters,
// of which only the first Length are significant.
inline constexpr std::size_t ShortStringCapacity = 255;

#pragma pack(push, 1)
struct TShortString
{
    std::uint8_t Length;
    char Chars[ShortStringCapacity];
};

// One record of the test file, exactly as it is stored.
struct TTestEntry
{
    TShortString Question;
    TShortString Answer;
};
#pragma pack(pop)

inline constexpr std::size_t TestEntrySize = 512;

static_assert(std::is_trivially_copyable_v<TTestEntry>);
static_assert(sizeof(TShortString) == 256);
static_assert(sizeof(TTestEntry) == TestEntrySize);
static_assert(offsetof(TShortString, Length) == 0);
static_assert(offsetof(TShortString, Chars) == 1);
static_assert(offsetof(TTestEntry, Question) == 0);
static_assert(offsetof(TTestEntry, Answer) == 256);

// Puts text, already in the file's single-byte code page, into a field: cut
// to 255 characters, length byte first. Only the length byte and the first
// Length character bytes are written; the rest of the slot keeps whatever an
// earlier, longer text left there, as the file format has always had it.
void storeText(TShortString &field, std::string_view text);

// The significant bytes of a field, as a reader of the file takes them.
[[nodiscard]] inline std::string_view readText(const TShortString &field)
{
    return std::string_view(field.Chars, field.Length);
}

// Whether a text in the code page is only white space (0x09 to 0x0D, the
// space and the no-break space 0xA0), or empty: such a question is no
// question, such an answer no answer.
[[nodiscard]] bool isBlank(std::string_view text);
