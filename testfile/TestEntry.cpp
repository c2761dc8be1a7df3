#include "TestEntry.h"

#include <algorithm>
#include <cstring>

void storeText(TShortString &field, std::string_view text)
{
    const std::size_t length = std::min(text.size(), ShortStringCapacity);
    field.Length = static_cast<std::uint8_t>(length);
    std::memcpy(field.Chars, text.data(), length);
}
