#pragma once

#include <exception>
#include <functional>

// Qt does not let an exception unwind through its own code, so every command
// that Qt calls is run through dispatchCommand(): a failure that leaves the
// command is caught here and handed to the failure handler, which the
// application installs to show it.
using FailureHandler = std::function<void(std::exception_ptr)>;

void setFailureHandler(FailureHandler handler);
void dispatchCommand(const std::function<void()> &command);
