#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// The whole file as bytes; empty if it cannot be read.
inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
