#include "Application.h"
#include "Unit1.h"

#include <csignal>

int main(int argc, char *argv[])
{
    // Under a file size limit, an entry that would start right at the limit
    // fails with "Disk full." like any other that does not fit, instead of
    // the signal killing the program.
    std::signal(SIGXFSZ, SIG_IGN);
    TApplication application(argc, argv);
    return application.Run([&] { application.CreateForm(Form1); });
}
