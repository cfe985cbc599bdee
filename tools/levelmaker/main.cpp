// crust-levelmaker: turns level sketches (docs/levels.md) into level
// templates.
//
//   crust-levelmaker SKETCH.level TEMPLATE.template   write one template
//   crust-levelmaker --check SKETCH.level TEMPLATE.template
//                                      exit 1 unless the template is what the sketch makes
//
// Exit status: 0 done, 1 a template that differs (--check), 2 bad arguments,
// 3 a sketch that cannot be read or is refused (one line naming the file,
// the line and the problem; nothing is written).
#include "LevelSketch.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: crust-levelmaker [--check] SKETCH.level TEMPLATE.template\n";
    return 2;
}

std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 4 && std::string(argv[1]) == "--check";
    if (argc != 3 && !check)
        return usage();
    const std::string sketchPath = argv[check ? 2 : 1];
    const std::filesystem::path templatePath = argv[check ? 3 : 2];
    std::string error;
    const auto sketch = LevelSketch::load(sketchPath, error);
    if (!sketch) {
        std::cerr << "crust-levelmaker: " << error << "\n";
        return 3;
    }
    const std::string made = sketch->toTemplate(std::filesystem::path(sketchPath).filename().string());
    if (check) {
        if (readAll(templatePath) == made)
            return 0;
        std::cerr << "crust-levelmaker: " << templatePath.string() << " is not what " << sketchPath
                  << " makes; run `make levels`\n";
        return 1;
    }
    // Written whole or not at all: a temporary file beside it, then renamed.
    const std::filesystem::path temporary = templatePath.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << made;
        if (!out.flush()) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            std::cerr << "crust-levelmaker: cannot write " << templatePath.string() << "\n";
            return 3;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, templatePath, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        std::cerr << "crust-levelmaker: cannot write " << templatePath.string() << "\n";
        return 3;
    }
    return 0;
}
