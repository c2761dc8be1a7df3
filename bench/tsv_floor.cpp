// The floor for testmaker-export --format tsv: the same output for a file
// whose texts need no quoting and hold no control characters, written
// through a 256-entry table and nothing else; blank questions are left out
// as the exporter leaves them out.  tsv_floor FILE > OUT

#include "TestEntry.h"
#include "Windows1251.h"

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    FILE *in = argc == 2 ? std::fopen(argv[1], "rb") : nullptr;
    if (!in)
        return 2;
    static char records[1024 * TestEntrySize];
    std::vector<char> out(256 * 1024 + 4096);
    char *end = out.data();
    const char header[] = "#separator:tab\n#html:false\n";
    std::memcpy(end, header, sizeof header - 1);
    end += sizeof header - 1;
    for (std::size_t n; (n = std::fread(records, TestEntrySize, 1024, in)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            const auto *entry = reinterpret_cast<const TTestEntry *>(records + i * TestEntrySize);
            if (isBlank(readText(entry->Question)))
                continue;
            for (const TShortString *field : {&entry->Question, &entry->Answer}) {
                for (const char c : readText(*field)) {
                    const Windows1251::Utf8Sequence &s = Windows1251::ToUtf8[static_cast<unsigned char>(c)];
                    std::memcpy(end, s.bytes, 3);
                    end += s.size;
                }
                *end++ = field == &entry->Question ? '\t' : '\n';
            }
            if (end - out.data() >= 256 * 1024) {
                std::fwrite(out.data(), 1, std::size_t(end - out.data()), stdout);
                end = out.data();
            }
        }
    }
    std::fwrite(out.data(), 1, std::size_t(end - out.data()), stdout);
    return 0;
}
