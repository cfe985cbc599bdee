/*
 * Turns WAV data or raw float samples into shared 16-bit clips at the mixer's rate. A file's bytes
 * go from loadFile() to fromWav(), which keeps 16-bit samples that already have the right rate and
 * sends the rest through fromSamples() to be resampled and quantized. While hearing is switched
 * off, loadFile() can return a clip with a length but no samples, and notes its path in
 * process-wide state. Switching hearing on empties that list and unloads those paths. The state
 * has no lock, so loads and setHeard() must not overlap on different threads.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/WavReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct Hearing {
    bool heard = true;
    // The resource paths of the clips loaded silent, to drop from the cache
    // when clips are heard again.
    std::vector<std::string> silentPaths;
};

Hearing& hearing()
{
    static Hearing state;
    return state;
}

} // namespace

ClipSamples ClipSamples::quantize(const std::vector<float>& interleaved, int channels)
{
    constexpr float fullScale = 32768.0f;
    // Both peaks start at 0, so all-positive or all-negative input leaves the other side without
    // influence on the scale.
    float highest = 0.0f, lowest = 0.0f;
    for (const float x : interleaved) {
        if (std::isfinite(x)) {
            highest = std::max(highest, x);
            lowest = std::min(lowest, x);
        }
    }
    ClipSamples out;
    out.channels = channels;
    // The division drops a trailing partial frame: 5 samples in 2 channels give 2 frames and 4
    // stored samples.
    out.frames = static_cast<std::uint32_t>(interleaved.size() / static_cast<std::size_t>(std::max(channels, 1)));
    out.samples.resize(static_cast<std::size_t>(out.frames) * static_cast<std::size_t>(std::max(channels, 1)));
    float toSteps = fullScale;
    if (highest > 32767.0f / fullScale || lowest < -1.0f) {
        // Each side is measured against its own limit, 32767 steps up and 32768 down, and the
        // larger need wins. With peaks 0.5 and -2.0 the scale becomes 2 / 32768, so -2.0 is stored
        // as -32768 and 0.5 as 8192.
        out.scale = std::max(highest / 32767.0f, -lowest / fullScale);
        toSteps = 1.0f / out.scale;
    }
    for (std::size_t i = 0; i < out.samples.size(); ++i) {
        const float x = interleaved[i];
        const float steps = std::isfinite(x) ? std::nearbyint(x * toSteps) : 0.0f;
        // The clamp keeps the cast defined, since a float outside the 16-bit range has no valid
        // conversion.
        out.samples[i] = static_cast<std::int16_t>(std::clamp(steps, -fullScale, fullScale - 1.0f));
    }
    return out;
}

// Frames and channels are copied out of the samples because length() and channels() must still
// answer after unload() has dropped them.
AudioClip::AudioClip(std::string name, std::shared_ptr<const ClipSamples> samples, int sourceSampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sourceSampleRate_(sourceSampleRate)
{
    if (samples_) {
        frames_ = samples_->frames;
        channels_ = samples_->channels;
    }
}

// Frames are counted at the mixer's rate, not the source's: 72000 frames are 1.5 seconds whatever
// rate the file had.
double AudioClip::length() const
{
    return static_cast<double>(frames_) / AudioMixer::sampleRate;
}

void AudioClip::unload()
{
    samples_.reset();
    if (!resourcePath().empty())
        Resources::unload(resourcePath());
}

void AudioClip::setHeard(bool heard)
{
    Hearing& h = hearing();
    h.heard = heard;
    if (!heard)
        return;
    std::vector<std::string> silent;
    // The shared list is emptied before the first unload, so the loop walks a local copy that
    // nothing else can change.
    silent.swap(h.silentPaths);
    for (const std::string& path : silent)
        Resources::unload(path);
}

bool AudioClip::isHeard()
{
    return hearing().heard;
}

std::vector<std::string> AudioClip::fileExtensions()
{
    return {".wav"};
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate)
{
    if (channels < 1 || channels > 2 || sampleRate <= 0)
        return nullptr;
    // Resampling comes before quantizing, so the scale is chosen from the peaks of the converted
    // signal and rounding happens once.
    if (sampleRate != AudioMixer::sampleRate)
        interleaved = Resampler::convert(interleaved, channels, sampleRate, AudioMixer::sampleRate);
    auto converted = std::make_shared<ClipSamples>(ClipSamples::quantize(interleaved, channels));
    return std::make_shared<AudioClip>(std::move(name), std::move(converted), sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string_view bytes, std::string name, std::string& error)
{
    WavData wav;
    if (!WavReader::decode(bytes, wav, error, true))
        return nullptr;
    // No 16-bit samples means the decoder delivered floats, which need quantizing even at the
    // mixer's rate.
    if (wav.pcm16.empty())
        return fromSamples(std::move(name), std::move(wav.samples), wav.channels, wav.sampleRate);
    if (wav.sampleRate != AudioMixer::sampleRate) {
        // Resampling works on float; the float copy lives only as long.
        std::vector<float> samples(wav.pcm16.size());
        // Dividing by 32768 mirrors the default scale of ClipSamples: -32768 becomes -1.0 and
        // 16384 becomes 0.5.
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(wav.pcm16[i]) / 32768.0f;
        wav.pcm16 = {};
        return fromSamples(std::move(name), std::move(samples), wav.channels, wav.sampleRate);
    }
    // The scale keeps its default of 1 / 32768, which is what makes it correct to move the 16-bit
    // samples in unchanged.
    auto kept = std::make_shared<ClipSamples>();
    kept->channels = wav.channels;
    kept->frames = static_cast<std::uint32_t>(wav.frames);
    kept->samples = std::move(wav.pcm16);
    return std::make_shared<AudioClip>(std::move(name), std::move(kept), wav.sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file, const std::string& resourcePath)
{
    const auto unreadable = [&] {
        Log::warning("audio clip " + file.string() + " cannot be read");
        return nullptr;
    };
    const auto unusable = [&](const std::string& error) {
        Log::warning("audio clip " + file.string() + " is not a usable WAV file: " + error);
        return nullptr;
    };
    const std::size_t slash = resourcePath.rfind('/');
    std::string name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
    std::string bytes;
    std::string error;
    bool whole = false;
    if (!isHeard()) {
        // Silence needs only the chunks before the samples, which lie at the
        // start of nearly every file; the rest is read only when they do not.
        constexpr std::size_t startBytes = 4096;
        std::size_t fileSize = 0;
        if (AtomicFile::readStart(file, startBytes, bytes, fileSize, error) != AtomicFile::ReadStatus::Read)
            return unreadable();
        // A file of up to 4096 bytes arrives complete here, so a later full decode need not read
        // it again.
        whole = bytes.size() >= fileSize;
        WavData wav;
        bool incomplete = false;
        bool usable = WavReader::decodeStart(bytes, fileSize, wav, error, incomplete);
        if (incomplete) {
            if (!AtomicFile::read(file, bytes))
                return unreadable();
            whole = true;
            usable = WavReader::decode(bytes, wav, error, true, false);
        }
        if (!usable)
            return unusable(error);
        // Only at the mixer's rate is the file's frame count also the clip's. Any other rate falls
        // through to the full load, where resampling settles the length.
        if (wav.sampleRate == AudioMixer::sampleRate) {
            auto silence = std::make_shared<ClipSamples>();
            silence->channels = wav.channels;
            silence->frames = static_cast<std::uint32_t>(wav.frames);
            // Moving the name is fine because this branch returns; the full load below still needs
            // it otherwise.
            auto clip = std::make_shared<AudioClip>(std::move(name), std::move(silence), wav.sampleRate);
            clip->silent_ = true;
            std::vector<std::string>& silent = hearing().silentPaths;
            // A path can be loaded silent more than once, for example after an unload, but is
            // listed once.
            if (std::find(silent.begin(), silent.end(), resourcePath) == silent.end())
                silent.push_back(resourcePath);
            return clip;
        }
    }
    // The whole file is still unread when clips are heard, or when only the start of a file at
    // another rate was fetched.
    if (!whole && !AtomicFile::read(file, bytes))
        return unreadable();
    auto clip = fromWav(bytes, std::move(name), error);
    if (!clip)
        return unusable(error);
    return clip;
}

} // namespace engine
