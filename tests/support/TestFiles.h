#pragma once
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

// The whole file as bytes; empty if it cannot be read.
inline std::string readFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of `file` that contain every one of `parts`, in file order.
inline std::vector<std::string> linesContaining(const std::filesystem::path& file,
                                                std::initializer_list<std::string> parts)
{
    std::vector<std::string> out;
    std::istringstream lines(readFile(file));
    for (std::string line; std::getline(lines, line);) {
        bool all = true;
        for (const std::string& p : parts)
            all = all && line.find(p) != std::string::npos;
        if (all)
            out.push_back(line);
    }
    return out;
}

// How many temporary files of an atomic write of `file` ("<file>.tmp...")
// lie next to it.
inline int temporariesOf(const std::filesystem::path& file)
{
    int count = 0;
    std::error_code ec;
    const std::string prefix = file.filename().string() + ".tmp";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec))
        count += entry.path().filename().string().starts_with(prefix);
    return count;
}
