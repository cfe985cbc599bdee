#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/WavReader.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/Log.h"
#include "platform/resources/Resources.h"

namespace engine {

AudioClip::AudioClip(std::string name, std::shared_ptr<const ClipSamples> samples, int sourceSampleRate)
    : name_(std::move(name)), samples_(std::move(samples)), sourceSampleRate_(sourceSampleRate)
{
    if (samples_) {
        frames_ = samples_->frames;
        channels_ = samples_->channels;
    }
}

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

std::vector<std::string> AudioClip::fileExtensions()
{
    return {".wav"};
}

std::shared_ptr<AudioClip> AudioClip::fromSamples(std::string name, std::vector<float> interleaved, int channels,
                                                  int sampleRate)
{
    if (channels < 1 || channels > 2 || sampleRate <= 0)
        return nullptr;
    auto converted = std::make_shared<ClipSamples>();
    converted->channels = channels;
    converted->samples = sampleRate == AudioMixer::sampleRate
                             ? std::move(interleaved)
                             : Resampler::convert(interleaved, channels, sampleRate, AudioMixer::sampleRate);
    converted->frames = static_cast<std::uint32_t>(converted->samples.size() / static_cast<std::size_t>(channels));
    return std::make_shared<AudioClip>(std::move(name), std::move(converted), sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::fromWav(std::string_view bytes, std::string name, std::string& error)
{
    WavData wav;
    if (!WavReader::decode(bytes, wav, error))
        return nullptr;
    return fromSamples(std::move(name), std::move(wav.samples), wav.channels, wav.sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::loadFile(const std::filesystem::path& file, const std::string& resourcePath)
{
    std::string bytes;
    if (!AtomicFile::read(file, bytes)) {
        Log::warning("audio clip " + file.string() + " cannot be read");
        return nullptr;
    }
    const std::size_t slash = resourcePath.rfind('/');
    std::string name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
    std::string error;
    auto clip = fromWav(bytes, std::move(name), error);
    if (!clip)
        Log::warning("audio clip " + file.string() + " is not a usable WAV file: " + error);
    return clip;
}

} // namespace engine
