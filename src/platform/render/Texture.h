#pragma once
#include "platform/resources/Asset.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// An RGBA image with 8 bits per channel, rows from the top. Loaded from
// ".png" resources (also the sprites of the UI); usable headless. The
// renderer uploads it to the graphics card on first use and again after
// markChanged().
class Texture : public Asset {
public:
    Texture(int width, int height, std::vector<std::uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // RGBA of one pixel; (0, 0) is the top-left.
    std::uint32_t pixel(int x, int y) const;

    void markChanged() { ++revision_; }
    std::uint64_t revision() const { return revision_; }

    static std::vector<std::string> fileExtensions() { return {".png"}; }
    static std::shared_ptr<Texture> loadFile(const std::filesystem::path& file, const std::string& resourcePath);
    // Reads any PNG file; nullptr (with `error`) when it cannot be decoded.
    static std::shared_ptr<Texture> readPng(const std::filesystem::path& file, std::string& error);
    // Writes RGBA rows (top first) as a PNG; false with `error` on failure.
    static bool writePng(const std::filesystem::path& file, int width, int height,
                         const std::vector<std::uint8_t>& rgba, std::string& error);

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t revision_ = 1;
};

} // namespace engine
