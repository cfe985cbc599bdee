/*
 * Holds RGBA pixels in memory and moves them between PNG files and byte vectors with stb, whose
 * implementation is compiled here. The file access is done by this code, and stb only sees memory.
 * loadFile() wraps readPng() and logs its error, while writePng() encodes the whole image before
 * it opens the target, so a failed encoding never touches the file.
 */
#include "platform/render/Texture.h"

#include "platform/core/Log.h"
#include "platform/core/OutputFile.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace engine {

// Makes the buffer fit the size whatever was passed in: missing bytes become 0 (transparent black)
// and surplus ones are cut, so pixel() need not check the length. The sizes must not be negative.
Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba))
{
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4u, 0);
}

// Red goes into the highest byte: 255, 128, 0, 255 gives 0xFF8000FF. Outside the image the result
// is 0, which a transparent black pixel gives too.
std::uint32_t Texture::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 4u;
    return (static_cast<std::uint32_t>(pixels_[i]) << 24) | (static_cast<std::uint32_t>(pixels_[i + 1]) << 16) |
           (static_cast<std::uint32_t>(pixels_[i + 2]) << 8) | static_cast<std::uint32_t>(pixels_[i + 3]);
}

std::shared_ptr<Texture> Texture::readPng(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return nullptr;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the copy below can count on four bytes
    // per pixel; channels receives the file's own count.
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        error = file.string() + ": not a readable PNG (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
        return nullptr;
    }
    std::vector<std::uint8_t> rgba(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4u);
    stbi_image_free(data);
    return std::make_shared<Texture>(w, h, std::move(rgba));
}

std::shared_ptr<Texture> Texture::loadFile(const std::filesystem::path& file, const std::string&)
{
    std::string error;
    auto texture = readPng(file, error);
    if (!texture)
        Log::error(error);
    return texture;
}

bool Texture::writePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
                       std::string& error)
{
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u) {
        error = "no image to write";
        return false;
    }
    std::string encoded;
    // The encoder may hand over its output in several pieces, so the sink appends.
    auto sink = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(sink, &encoded, width, height, 4, rgba.data(), width * 4)) {
        error = "cannot encode the PNG";
        return false;
    }
    std::string problem;
    std::FILE* out = OutputFile::open(file, OutputFile::Mode::Replace, problem);
    if (!out) {
        error = "cannot write " + file.string() + ": " + problem;
        return false;
    }
    const bool written = std::fwrite(encoded.data(), 1, encoded.size(), out) == encoded.size();
    // fclose() stands first in the condition so that the file is closed even after a short write.
    // Its result counts because buffered bytes may fail to reach the file only then.
    if (std::fclose(out) != 0 || !written) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

} // namespace engine
