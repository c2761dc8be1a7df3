#include "TestEntry.h"

#include <algorithm>
#include <cstring>

void storeText(TShortString &field, std::string_view text)
{
    const std::size_t length = std::min(text.size(), ShortStringCapacity);
    field.Length = static_cast<std::uint8_t>(length);
    std::memcpy(field.Chars, text.data(), length);
}

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20 || byte == 0xA0;
    });
}
