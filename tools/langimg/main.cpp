// Draws the per-language title badges of the canvas views:
//   crust_langimg <Resources folder>
// writes UI/<code>/title.png for en, zh_CN and zh_TW. A rounded badge in the
// language's colour with its code in block letters. Run by hand when the
// look changes; the PNGs are committed.
#include "platform/render/Texture.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int width = 240;
constexpr int height = 80;
constexpr int radius = 24;
constexpr int cell = 5; // pixels per letter dot

// 5 x 7 block letters, top row first.
const std::map<char, std::vector<const char*>> glyphs = {
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'C', {".####", "#....", "#....", "#....", "#....", "#....", ".####"}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'-', {".....", ".....", ".....", "####.", ".....", ".....", "....."}},
};

struct Badge {
    const char* code;
    const char* letters;
    std::uint8_t r, g, b;
};

bool insideRounded(int x, int y)
{
    const int cx = x < radius ? radius : x >= width - radius ? width - radius - 1 : x;
    const int cy = y < radius ? radius : y >= height - radius ? height - radius - 1 : y;
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= radius * radius;
}

std::vector<std::uint8_t> draw(const Badge& badge)
{
    std::vector<std::uint8_t> rgba(width * height * 4, 0);
    auto put = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* p = &rgba[(y * width + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!insideRounded(x, y))
                continue;
            // A darker lip along the bottom gives the badge a pressed-in edge.
            const bool lip = y >= height - 8;
            put(x, y, lip ? badge.r * 3 / 4 : badge.r, lip ? badge.g * 3 / 4 : badge.g,
                lip ? badge.b * 3 / 4 : badge.b);
        }
    }
    const std::string letters = badge.letters;
    const int textWidth = static_cast<int>(letters.size()) * 6 * cell - cell;
    const int left = (width - textWidth) / 2, top = (height - 8 - 7 * cell) / 2;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const auto& rows = glyphs.at(letters[i]);
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (rows[row][col] != '#')
                    continue;
                for (int py = 0; py < cell; ++py)
                    for (int px = 0; px < cell; ++px)
                        put(left + (static_cast<int>(i) * 6 + col) * cell + px, top + row * cell + py, 255, 255, 255);
            }
        }
    }
    return rgba;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: crust_langimg <Resources folder>\n");
        return 2;
    }
    const Badge badges[] = {
        {"en", "EN", 230, 80, 60},        // tomato red
        {"zh_CN", "ZH-CN", 240, 180, 40}, // cheese yellow
        {"zh_TW", "ZH-TW", 90, 160, 70},  // basil green
    };
    for (const Badge& badge : badges) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / "UI" / badge.code;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::string error;
        if (!engine::Texture::writePng(folder / "title.png", width, height, draw(badge), error)) {
            std::fprintf(stderr, "%s: %s\n", (folder / "title.png").c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
