#pragma once
// Building blocks of the clip synthesiser: a mono sample buffer that may wrap
// around (for seamless loops), band-limited oscillators, envelopes, filters,
// and the instruments the clips are played with.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace synth {

constexpr double kTau = 2.0 * std::numbers::pi;

// Mono samples. A circular buffer wraps writes past its end to its start,
// so notes that ring over the loop point continue at the beginning and the
// loop joins without a jump.
struct Buffer {
    int rate = 48000; // the mixer's rate: clips load without conversion
    bool circular = false;
    std::vector<double> data;

    Buffer(int sampleRate, double seconds, bool wraps)
        : rate(sampleRate), circular(wraps), data(static_cast<std::size_t>(std::llround(seconds * sampleRate)), 0.0)
    {}

    void add(long long index, double value)
    {
        const long long n = static_cast<long long>(data.size());
        if (circular) {
            index %= n;
            if (index < 0)
                index += n;
        } else if (index < 0 || index >= n) {
            return;
        }
        data[static_cast<std::size_t>(index)] += value;
    }
};

// Deterministic white noise in -1..1.
class Noise {
public:
    explicit Noise(std::uint32_t seed = 0x9E3779B9u) : state_(seed ? seed : 1u) {}
    double next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t state_;
};

// The polynomial correction that takes the alias out of a step in a
// naive waveform at phase t (0..1) advancing dt per sample.
inline double polyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

enum class Wave { Sine, Triangle, Saw, Pulse };

// One band-limited oscillator; phase in cycles.
struct Oscillator {
    Wave wave = Wave::Sine;
    double duty = 0.5;
    double phase = 0.0;

    double next(double frequency, int rate)
    {
        const double dt = frequency / rate;
        double value = 0.0;
        switch (wave) {
        case Wave::Sine: value = std::sin(kTau * phase); break;
        case Wave::Triangle: value = 1.0 - 4.0 * std::abs(phase - 0.5); break;
        case Wave::Saw: value = 2.0 * phase - 1.0 - polyBlep(phase, dt); break;
        case Wave::Pulse: {
            value = phase < duty ? 1.0 : -1.0;
            value += polyBlep(phase, dt);
            double shifted = phase + 1.0 - duty;
            shifted -= std::floor(shifted);
            value -= polyBlep(shifted, dt);
            // A pulse that is not square sits off centre by 2 duty - 1;
            // take that out so no clip carries a DC offset.
            value -= 2.0 * duty - 1.0;
            break;
        }
        }
        phase += dt;
        phase -= std::floor(phase);
        return value;
    }
};

// Attack, decay, sustain level, release (seconds). The gate is the note's
// length; the release follows it. Attack and release are never shorter
// than a few milliseconds, so no note starts or ends with a click.
struct Envelope {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.05;

    double at(double t, double gate) const
    {
        const double a = std::max(attack, 0.002);
        const double r = std::max(release, 0.004);
        auto held = [&](double u) {
            if (u < a)
                return u / a;
            const double d = u - a;
            return d < decay ? 1.0 - (1.0 - sustain) * (d / decay) : sustain;
        };
        if (t < 0.0)
            return 0.0;
        if (t < gate)
            return held(t);
        const double fromRelease = t - gate;
        if (fromRelease >= r)
            return 0.0;
        return held(gate) * (1.0 - fromRelease / r);
    }
    double tail() const { return std::max(release, 0.004); }
};

// One-pole low-pass filter.
struct LowPass {
    double state = 0.0;
    double process(double x, double cutoff, int rate)
    {
        const double a = 1.0 - std::exp(-kTau * std::min(cutoff, rate * 0.45) / rate);
        state += a * (x - state);
        return state;
    }
};

inline double midiToHz(double note)
{
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A pitched instrument: oscillators, envelope, optional filter sweep and
// vibrato.
struct Instrument {
    Wave wave = Wave::Pulse;
    double duty = 0.5;
    Wave layer = Wave::Sine; // a second oscillator an octave up, mixed in
    double layerLevel = 0.0;
    double detuneCents = 0.0; // a second copy of the main wave, detuned
    Envelope envelope;
    double cutoff = 20000.0;    // low-pass cutoff at the note's start
    double cutoffEnd = 20000.0; // ... reached after cutoffTime seconds
    double cutoffTime = 0.2;
    double vibratoDepth = 0.0; // in semitones
    double vibratoRate = 5.5;
    double vibratoDelay = 0.15;
    double level = 0.2;
};

// Adds a note: `start` and `length` in seconds, pitch as a MIDI note number,
// optionally sliding by `slide` semitones over the note's length.
inline void playNote(Buffer& out, const Instrument& instrument, double start, double length, double note,
                     double slide = 0.0)
{
    Oscillator main{instrument.wave, instrument.duty};
    Oscillator twin{instrument.wave, instrument.duty};
    Oscillator layer{instrument.layer, 0.5};
    LowPass filter;
    const double total = length + instrument.envelope.tail();
    const long long first = std::llround(start * out.rate);
    const long long count = std::llround(total * out.rate);
    const bool filtered = instrument.cutoff < 19000.0 || instrument.cutoffEnd < 19000.0;
    for (long long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        double pitch = note + slide * std::min(t / std::max(length, 1e-6), 1.0);
        if (instrument.vibratoDepth > 0.0 && t > instrument.vibratoDelay) {
            const double depth = instrument.vibratoDepth * std::min((t - instrument.vibratoDelay) / 0.2, 1.0);
            pitch += depth * std::sin(kTau * instrument.vibratoRate * (t - instrument.vibratoDelay));
        }
        const double frequency = midiToHz(pitch);
        double value = main.next(frequency, out.rate);
        if (instrument.detuneCents != 0.0)
            value = 0.5 * (value + twin.next(frequency * std::pow(2.0, instrument.detuneCents / 1200.0), out.rate));
        if (instrument.layerLevel > 0.0)
            value += instrument.layerLevel * layer.next(frequency * 2.0, out.rate);
        if (filtered) {
            const double k = std::min(t / instrument.cutoffTime, 1.0);
            const double cutoff = instrument.cutoff * std::pow(instrument.cutoffEnd / instrument.cutoff, k);
            value = filter.process(value, cutoff, out.rate);
        }
        out.add(first + i, instrument.level * instrument.envelope.at(t, length) * value);
    }
}

// A band of noise: white noise between two one-pole low-passes whose
// cutoffs glide (exponentially) from their start to their end values over
// `seconds`; `highFrom`/`highTo` 0 leaves the band open at the bottom. The
// envelope gives its attack, decay and release.
struct NoiseBand {
    double lowFrom = 2000.0;
    double lowTo = 2000.0;
    double highFrom = 0.0;
    double highTo = 0.0;
    Envelope envelope{0.005, 0.1, 0.5, 0.1};
    double level = 0.3;
};

inline void playNoise(Buffer& out, const NoiseBand& band, double start, double seconds, Noise& noise)
{
    LowPass low;
    LowPass high;
    const long long first = std::llround(start * out.rate);
    const long long count = std::llround((seconds + band.envelope.tail()) * out.rate);
    for (long long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        const double k = std::min(t / std::max(seconds, 1e-6), 1.0);
        const double lowCut = band.lowFrom * std::pow(band.lowTo / band.lowFrom, k);
        const double white = noise.next();
        double value = low.process(white, lowCut, out.rate);
        if (band.highFrom > 0.0 && band.highTo > 0.0) {
            const double highCut = band.highFrom * std::pow(band.highTo / band.highFrom, k);
            value -= high.process(value, highCut, out.rate);
        }
        out.add(first + i, band.level * band.envelope.at(t, seconds) * value);
    }
}

// Percussion, each a short synthesised hit.
enum class Drum { Kick, Snare, ClosedHat, OpenHat, Crash, Clap };

inline void playDrum(Buffer& out, Drum drum, double start, double level, Noise& noise)
{
    const long long first = std::llround(start * out.rate);
    double seconds = 0.3;
    switch (drum) {
    case Drum::Kick: seconds = 0.35; break;
    case Drum::Snare: seconds = 0.25; break;
    case Drum::ClosedHat: seconds = 0.06; break;
    case Drum::OpenHat: seconds = 0.3; break;
    case Drum::Crash: seconds = 1.4; break;
    case Drum::Clap: seconds = 0.2; break;
    }
    const long long count = std::llround(seconds * out.rate);
    double phase = 0.0;
    double previous = 0.0;
    LowPass body;
    for (long long i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        // A 1 ms attack and a fade over the last 10% keep every hit click-free.
        const double edge = std::min(t / 0.001, 1.0) * std::min((seconds - t) / (0.1 * seconds), 1.0);
        double value = 0.0;
        const double white = noise.next();
        const double bright = white - previous; // crude high-pass
        previous = white;
        switch (drum) {
        case Drum::Kick: {
            const double frequency = 48.0 + 110.0 * std::exp(-t / 0.03);
            phase += frequency / out.rate;
            value = std::sin(kTau * phase) * std::exp(-t / 0.12) + 0.15 * white * std::exp(-t / 0.004);
            break;
        }
        case Drum::Snare: {
            phase += 185.0 / out.rate;
            value = 0.5 * std::sin(kTau * phase) * std::exp(-t / 0.05) +
                    0.6 * body.process(white, 6000.0, out.rate) * std::exp(-t / 0.07) * 1.6;
            break;
        }
        case Drum::ClosedHat: value = 0.35 * bright * std::exp(-t / 0.015); break;
        case Drum::OpenHat: value = 0.3 * bright * std::exp(-t / 0.09); break;
        case Drum::Crash: value = 0.25 * (bright + 0.3 * white) * std::exp(-t / 0.45); break;
        case Drum::Clap: {
            const double bursts = std::exp(-std::fmod(t, 0.011) / 0.004) * (t < 0.033 ? 1.0 : 0.0);
            value = 0.6 * body.process(white, 3000.0, out.rate) * (bursts + std::exp(-t / 0.06)) * 1.5;
            break;
        }
        }
        out.add(first + i, level * edge * value);
    }
}

// Root-mean-square level of the buffer in dB of full scale; -inf when silent.
inline double rmsDb(const Buffer& buffer)
{
    double sum = 0.0;
    for (double v : buffer.data)
        sum += v * v;
    if (buffer.data.empty() || sum <= 0.0)
        return -1e9;
    return 10.0 * std::log10(sum / static_cast<double>(buffer.data.size()));
}

// Takes out what is left of a DC offset. A looping track loses its mean (so
// the loop still joins); an effect goes through a 10 Hz high-pass, which
// leaves its silent start and end silent.
inline void removeDc(Buffer& buffer)
{
    if (buffer.data.empty())
        return;
    if (buffer.circular) {
        double mean = 0.0;
        for (double v : buffer.data)
            mean += v;
        mean /= static_cast<double>(buffer.data.size());
        for (double& v : buffer.data)
            v -= mean;
        return;
    }
    const double a = std::exp(-kTau * 10.0 / buffer.rate);
    double previousIn = 0.0;
    double previousOut = 0.0;
    for (double& v : buffer.data) {
        const double out = v - previousIn + a * previousOut;
        previousIn = v;
        previousOut = out;
        v = out;
    }
}

// Scales the buffer to an RMS level of `db` dB of full scale, so the clips
// sit at the loudness the mix wants rather than at a common peak; the
// loudest sample is never taken above `peakCeiling`.
inline void normaliseLoudness(Buffer& buffer, double db, double peakCeiling = 0.95)
{
    const double now = rmsDb(buffer);
    if (now < -300.0)
        return;
    double gain = std::pow(10.0, (db - now) / 20.0);
    double loudest = 0.0;
    for (double v : buffer.data)
        loudest = std::max(loudest, std::abs(v));
    if (loudest * gain > peakCeiling)
        gain = peakCeiling / loudest;
    for (double& v : buffer.data)
        v *= gain;
}

// Scales the buffer so that its loudest sample is `peak`.
inline void normalise(Buffer& buffer, double peak)
{
    double loudest = 0.0;
    for (double v : buffer.data)
        loudest = std::max(loudest, std::abs(v));
    if (loudest <= 0.0)
        return;
    for (double& v : buffer.data)
        v *= peak / loudest;
}

} // namespace synth
