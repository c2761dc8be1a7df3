#include "Windows1251.h"

#include <algorithm>
#include <utility>

namespace Windows1251 {

namespace {

// Bytes 0x80 to 0xFF; the lower half is ASCII.
constexpr char16_t UpperHalf[128] = {
    0x0402,    0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC,    0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452,    0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    Undefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0,    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401,    0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0,    0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451,    0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410,    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, //
    0x0418,    0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420,    0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428,    0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430,    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, //
    0x0438,    0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440,    0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448,    0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

constexpr std::array<char16_t, 256> makeToUnicode()
{
    std::array<char16_t, 256> table {};
    for (int byte = 0; byte < 128; ++byte)
        table[std::size_t(byte)] = char16_t(byte);
    for (int byte = 128; byte < 256; ++byte)
        table[std::size_t(byte)] = UpperHalf[byte - 128];
    return table;
}

constexpr std::array<Utf8Sequence, 256> makeToUtf8()
{
    std::array<Utf8Sequence, 256> table {};
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t c = makeToUnicode()[std::size_t(byte)];
        Utf8Sequence &s = table[std::size_t(byte)];
        if (c < 0x80) {
            s = {1, {char(c), 0, 0}};
        } else if (c < 0x800) {
            s = {2, {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F)), 0}};
        } else {
            s = {3, {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))}};
        }
    }
    return table;
}

// The upper half's characters in order, with their bytes, to look up.
constexpr auto Reverse = [] {
    std::array<std::pair<char16_t, std::uint8_t>, 127> pairs {};
    std::size_t n = 0;
    for (int byte = 128; byte < 256; ++byte)
        if (UpperHalf[byte - 128] != Undefined)
            pairs[n++] = {UpperHalf[byte - 128], std::uint8_t(byte)};
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}();

} // namespace

const std::array<char16_t, 256> ToUnicode = makeToUnicode();
const std::array<Utf8Sequence, 256> ToUtf8 = makeToUtf8();

char fromUnicode(char32_t character)
{
    if (character < 0x80)
        return char(character);
    if (character > 0xFFFF)
        return Unmappable;
    const auto it = std::lower_bound(Reverse.begin(), Reverse.end(), char16_t(character),
                                     [](const auto &pair, char16_t c) { return pair.first < c; });
    return it != Reverse.end() && it->first == character ? char(it->second) : Unmappable;
}

std::u16string toUtf16(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = ToUnicode[static_cast<unsigned char>(bytes[i])];
    return text;
}

std::string fromUtf16(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // No character beyond the BMP is in the code page: one "?" for a
            // pair, one for a lone half.
            if (c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
                ++i;
            bytes += Unmappable;
        } else {
            bytes += fromUnicode(c);
        }
    }
    return bytes;
}

} // namespace Windows1251
