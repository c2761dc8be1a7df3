// Writes a test file of N records through the store, with Cyrillic texts of
// varied lengths, for the exporter's benchmark:  make_test_file N FILE
// (FILE is made in its folder under the store's fixed name, then renamed).

#include "TestFile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_file RECORDS FILE\n");
        return 2;
    }
    const long records = std::atol(argv[1]);
    const std::filesystem::path target = std::filesystem::absolute(argv[2]);
    std::filesystem::current_path(target.parent_path());

    // Windows-1251 letters and punctuation; no 0x98, which iconv refuses.
    std::string alphabet;
    for (int c = 0xC0; c <= 0xFF; ++c)
        alphabet += char(c);
    alphabet += " ,.?!-0123456789";

    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> length(0, 120), letter(0, alphabet.size() - 1);
    const auto text = [&] {
        std::string s(length(random), ' ');
        for (char &c : s)
            c = alphabet[letter(random)];
        return s;
    };

    TTestFile file;
    TTestEntry entry {};
    startTestFile(file);
    for (long i = 0; i < records; ++i) {
        storeText(entry.Question, text());
        storeText(entry.Answer, text());
        appendEntry(file, entry);
    }
    closeTestFile(file);
    std::filesystem::rename(TestFileName, target);
    return 0;
}
