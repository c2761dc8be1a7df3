#include "CommandDispatch.h"

#include <QtGlobal>

namespace {

FailureHandler &failureHandler()
{
    static FailureHandler handler;
    return handler;
}

} // namespace

void setFailureHandler(FailureHandler handler)
{
    failureHandler() = std::move(handler);
}

void dispatchCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (...) {
        // A failure must never be dropped silently.
        if (!failureHandler())
            qFatal("A command failed and no failure handler is installed");
        failureHandler()(std::current_exception());
    }
}
