#pragma once
#include "platform/resources/Asset.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Samples in the mixer's format: 16-bit, interleaved, at
// AudioMixer::sampleRate, with 1 or 2 channels. A sample stands for
// samples[i] * scale; the mixer converts as it reads, so a second of mono
// sound costs 96,000 bytes.
struct ClipSamples {
    // Empty for a silent clip (AudioClip::isSilent), whatever its frames.
    std::vector<std::int16_t> samples;
    float scale = 1.0f / 32768.0f;
    std::uint32_t frames = 0;
    int channels = 1;

    float value(std::size_t index) const { return static_cast<float>(samples[index]) * scale; }
    // Rounds float samples to the nearest step of the scale. The scale is
    // 1 / 32768 when every sample lies in [-1, 32767 / 32768], so 16-bit
    // material comes back exactly; louder material gets the smallest step
    // that fits its peak. Non-finite samples become 0.
    static ClipSamples quantize(const std::vector<float>& interleaved, int channels);
};

// A sound loaded from a ".wav" resource ("audios/bgm_home"), converted once
// at load to the mixer's format (16-bit PCM at the mixer's rate is taken as
// it is, without a float copy). The name is the last part of the resource
// path ("bgm_home"). A missing file loads as nullptr with no message; a file
// that is not a usable WAV loads as nullptr with one warning naming it.
class AudioClip : public Asset {
public:
    AudioClip(std::string name, std::shared_ptr<const ClipSamples> samples, int sourceSampleRate);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    // Length in mixer frames and in seconds; kept after unload.
    std::uint32_t frames() const { return frames_; }
    double length() const;
    int sourceSampleRate() const { return sourceSampleRate_; }

    // False after unload(): playing the clip then plays nothing.
    bool isLoaded() const { return samples_ != nullptr; }
    // True for a clip loaded while nothing would hear it (setHeard): its
    // samples hold its frames and channels but no sound.
    bool isSilent() const { return silent_; }
    // nullptr once unloaded. Voices already playing keep their own
    // reference and finish normally.
    std::shared_ptr<const ClipSamples> samples() const { return samples_; }
    // Frees the samples and drops the clip from the resource cache, so the
    // next load of its path reads the file again.
    void unload();

    // Whether the clips loaded from now on will be heard (on unless switched
    // off). A run that no one can hear (headless) switches it off: a file at
    // the mixer's rate then loads as silence of its length, checked as fully
    // as ever (a bad file is refused the same way) but with no samples read
    // into memory; its voices advance and end as any other and add nothing
    // to the output. A file at another rate loads in full. Switching it on
    // again drops the silent clips from the resource cache, so that their
    // next load reads their samples.
    static void setHeard(bool heard);
    static bool isHeard();

    static std::vector<std::string> fileExtensions();
    static std::shared_ptr<AudioClip> loadFile(const std::filesystem::path& file, const std::string& resourcePath);
    // Decodes WAV bytes; nullptr with the reason in `error` when unusable.
    static std::shared_ptr<AudioClip> fromWav(std::string_view bytes, std::string name, std::string& error);
    // Interleaved samples at any rate, converted like a file: resampled as
    // float, then quantized.
    static std::shared_ptr<AudioClip> fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate);

private:
    std::string name_;
    std::shared_ptr<const ClipSamples> samples_;
    std::uint32_t frames_ = 0;
    int channels_ = 1;
    int sourceSampleRate_ = 0;
    bool silent_ = false;
};

} // namespace engine
