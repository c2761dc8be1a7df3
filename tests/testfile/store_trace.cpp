// Starts the test file in FOLDER and makes one entry between two marker
// calls, so that a trace shows exactly what an entry asks of the system:
//   store_trace FOLDER

#include "TestFile.h"

#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 2 || ::chdir(argv[1]) != 0)
        return 2;
    TTestFile file;
    startTestFile(file);
    TTestEntry entry {};
    storeText(entry.Question, "question");
    storeText(entry.Answer, "answer");
    ::access("entry-begins", F_OK);
    appendEntry(file, entry);
    ::access("entry-ends", F_OK);
    closeTestFile(file);
    return 0;
}
