#pragma once

#include <stdexcept>
#include <string>

// I/O result codes with a fixed meaning. Any other non-zero code comes from
// a failure of the operating system (see TestFile.cpp for the mapping).
namespace IOCode {
inline constexpr int Ok = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int InvalidFilename = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int ReadBeyondEnd = 100;
inline constexpr int DiskFull = 101;
inline constexpr int InvalidNumericInput = 106;
inline constexpr int CloseFailed = 1;
inline constexpr int NotOpen = 103;
inline constexpr int SharingViolation = 32;
// Native failures without a code of their own are shown as this plus errno,
// so that none of them borrows the message of a listed code.
inline constexpr int NativeBase = 1000;
} // namespace IOCode

// The message for an I/O result code, without a final full stop.
[[nodiscard]] std::string ioErrorMessage(int code);

// The failure of a file operation: its message and, in ErrorCode, its code.
class EInOutError : public std::runtime_error
{
public:
    explicit EInOutError(int code);

    int ErrorCode;
};
