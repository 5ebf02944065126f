// Stand-alone driver of a fuzz target outside libFuzzer: every file named on the command line, and
// every file in a folder named there (not recursing), goes once through LLVMFuzzerTestOneInput.
// A crash or sanitizer report stops the run with a failure; a path that cannot be read fails it
// too, so a test never passes over inputs it did not see.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool replayFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "replay %s (%zu bytes)\n", path.c_str(), bytes.size());
    // A copy of exactly the file's size, so that a read past the end is caught by the sanitizers.
    std::vector<uint8_t> data(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(data.data(), data.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE_OR_FOLDER...\n", argv[0]);
        return 2;
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int files = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (!std::filesystem::is_directory(arg, error)) {
            ok = replayFile(arg) && ok;
            ++files;
            continue;
        }
        std::vector<std::filesystem::path> paths;
        for (const auto &entry : std::filesystem::directory_iterator(arg, error))
            if (entry.is_regular_file())
                paths.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "cannot list %s\n", arg.c_str());
            ok = false;
        }
        std::sort(paths.begin(), paths.end());
        for (const auto &path : paths) {
            ok = replayFile(path) && ok;
            ++files;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", files);
    return ok && files > 0 ? 0 : 1;
}
