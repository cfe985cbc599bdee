// crust_synth OUTPUT_FOLDER
//
// Writes the game's sound clips as WAV files into OUTPUT_FOLDER (created if
// missing): the looping music tracks, the effects and the jingles, all
// synthesised here from note lists; nothing is read from anywhere.
#include "Clips.h"
#include "WavWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path folder = argv[1];
        std::filesystem::create_directories(folder);
        for (const synth::Clip& clip : synth::makeClips()) {
            const std::string path = (folder / (clip.name + ".wav")).string();
            if (!synth::writeWav(path, clip.buffer.data, clip.buffer.rate)) {
                std::fprintf(stderr, "crust_synth: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "crust_synth: %s\n", error.what());
        return 1;
    }
    return 0;
}
