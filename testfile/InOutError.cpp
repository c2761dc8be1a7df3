#include "InOutError.h"

std::string ioErrorMessage(int code)
{
    switch (code) {
    case IOCode::FileNotFound:
        return "File not found";
    case IOCode::InvalidFilename:
        return "Invalid filename";
    case IOCode::TooManyOpenFiles:
        return "Too many open files";
    case IOCode::AccessDenied:
        return "File access denied";
    case IOCode::ReadBeyondEnd:
        return "Read beyond end of file";
    case IOCode::DiskFull:
        return "Disk full";
    case IOCode::InvalidNumericInput:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

EInOutError::EInOutError(int code)
    : std::runtime_error(ioErrorMessage(code))
    , ErrorCode(code)
{ }
