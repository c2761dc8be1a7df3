// Writes a test file of N records, as the window writes them, with Cyrillic
// texts of every length from 0 to 255, for the exporter's benchmark:
//   make_test_file N FILE
// The records are written straight to the file: the store would wait for
// the disk after each one.

#include "TestEntry.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_file RECORDS FILE\n");
        return 2;
    }
    const long records = std::atol(argv[1]);
    FILE *file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }

    // Windows-1251 letters and punctuation; no 0x98, which iconv refuses,
    // and nothing that a format quotes or escapes.
    std::string alphabet;
    for (int c = 0xC0; c <= 0xFF; ++c)
        alphabet += char(c);
    alphabet += " ,.?!-0123456789";

    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> length(0, 255), letter(0, alphabet.size() - 1);
    const auto text = [&] {
        std::string s(length(random), ' ');
        for (char &c : s)
            c = alphabet[letter(random)];
        return s;
    };

    // One buffer for the whole run, as the window keeps it.
    TTestEntry entry {};
    for (long i = 0; i < records; ++i) {
        storeText(entry.Question, text());
        storeText(entry.Answer, text());
        if (std::fwrite(&entry, sizeof entry, 1, file) != 1) {
            std::perror(argv[2]);
            return 1;
        }
    }
    return std::fclose(file) == 0 ? 0 : 1;
}
