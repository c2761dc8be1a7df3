#pragma once

#include <QStringView>

#include <string>

// The test file's texts are Windows-1251, one byte per character.
[[nodiscard]] bool ansiCodecAvailable();
// A character that Windows-1251 lacks becomes "?", a surrogate pair included.
[[nodiscard]] std::string toWindows1251(QStringView text);
