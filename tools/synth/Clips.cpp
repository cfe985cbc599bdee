#include "Clips.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace synth {
namespace {

// A melody line: "E5/2 G5/2 -/4 F#4/1 ..." is note (or "-" for a rest),
// then its length in sixteenth notes.
struct Step {
    // -1 marks a rest: the step takes up time but sounds nothing.
    int note = -1;
    int sixteenths = 1;
};

// Turns a name such as "F#4" into a MIDI note number, where C4 is 60: F is 5, the sharp makes 6,
// and 12 * (4 + 1) + 6 gives 66. The letter may be in either case. An empty name throws from at(),
// and any letter outside A to G throws as a bad note.
int noteNumber(const std::string& name)
{
    // Semitones above the C of the same octave, in alphabetical order because the index is the
    // letter minus 'A'. A and B therefore hold the largest values: A4 is 60 + 9 = 69, above C4.
    static const int base[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    const int letter = std::toupper(static_cast<unsigned char>(name.at(0))) - 'A';
    if (letter < 0 || letter > 6)
        throw std::runtime_error("bad note " + name);
    int semitone = base[letter];
    std::size_t at = 1;
    if (at < name.size() && name[at] == '#') {
        ++semitone;
        ++at;
    } else if (at < name.size() && name[at] == 'b') {
        // The octave is not adjusted when an accidental crosses C, so Cb4 is 59 and B#4 is 72.
        --semitone;
        ++at;
    }
    // atoi gives 0 when no digits follow, so a name without an octave is read as octave 0 instead
    // of being refused.
    const int octave = std::atoi(name.c_str() + at);
    return 12 * (octave + 1) + semitone;
}

// Splits a melody into steps. Bar lines only help the reader: they separate tokens but are not
// checked against sixteen sixteenths, so a bar of the wrong length shifts everything after it.
std::vector<Step> parse(const std::string& text)
{
    std::vector<Step> steps;
    std::size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        if (at >= text.size())
            break;
        // '|' ends a token just as a space does. The melody literals are joined without a space
        // between them, so "|F5/2" occurs and must still split into a bar line and a note. A '|'
        // found at the start gives an empty token, which is skipped below.
        const std::size_t end = text.find_first_of(" \n\t|", at);
        const std::string token = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (token.empty() || token == "|")
            continue;
        const std::size_t slash = token.find('/');
        if (slash == std::string::npos)
            throw std::runtime_error("bad step " + token);
        Step step;
        const std::string name = token.substr(0, slash);
        step.note = name == "-" ? -1 : noteNumber(name);
        // A length without digits becomes 0, which leaves the next step starting at the same
        // moment.
        step.sixteenths = std::atoi(token.c_str() + slash + 1);
        steps.push_back(step);
    }
    return steps;
}

// Plays a line from `start` seconds; each note sounds for `gate` of its
// length. Returns the line's length in sixteenths.
int playLine(Buffer& out, const Instrument& instrument, const std::string& line, double start, double gate = 0.85,
             int transpose = 0)
{
    // Counted in whole sixteenths and multiplied out for each note, so rounding does not build up
    // along a long line. The gate shortens only the sound: a length of 4 at gate 0.8 sounds for
    // 3.2 sixteenths, yet the next step still starts 4 later.
    int position = 0;
    for (const Step& step : parse(line)) {
        if (step.note >= 0)
            playNote(out, instrument, start + position * kSixteenth, step.sixteenths * kSixteenth * gate,
                     step.note + transpose);
        // Rests advance the position too; this is what makes them silent gaps.
        position += step.sixteenths;
    }
    return position;
}

// The instruments shared by the music and the jingles.
Instrument lead()
{
    // Callers take this by value and change single fields for their own voice, as pickup() and
    // loss() do. A change here reaches every tune and effect that starts from it.
    Instrument i;
    i.wave = Wave::Pulse;
    i.duty = 0.25;
    i.layer = Wave::Sine;
    i.layerLevel = 0.25;
    i.envelope = {0.004, 0.12, 0.65, 0.07};
    i.cutoff = 7000.0;
    i.cutoffEnd = 3500.0;
    i.cutoffTime = 0.25;
    i.vibratoDepth = 0.12;
    i.vibratoRate = 5.8;
    i.vibratoDelay = 0.18;
    i.level = 0.22;
    return i;
}

Instrument bass()
{
    Instrument i;
    i.wave = Wave::Pulse;
    i.duty = 0.5;
    i.layer = Wave::Triangle;
    i.layerLevel = 0.0;
    i.envelope = {0.004, 0.09, 0.55, 0.03};
    i.cutoff = 1400.0;
    i.cutoffEnd = 500.0;
    i.cutoffTime = 0.12;
    i.level = 0.34;
    return i;
}

Instrument stab()
{
    // The level is low because a chord plays three of these at once, on top of the lead and bass.
    Instrument i;
    i.wave = Wave::Saw;
    i.detuneCents = 9.0;
    i.envelope = {0.003, 0.08, 0.25, 0.05};
    i.cutoff = 3200.0;
    i.cutoffEnd = 1200.0;
    i.cutoffTime = 0.1;
    i.level = 0.07;
    return i;
}

Instrument bell()
{
    Instrument i;
    i.wave = Wave::Triangle;
    i.layer = Wave::Sine;
    i.layerLevel = 0.5;
    i.envelope = {0.002, 0.25, 0.0, 0.05};
    i.level = 0.10;
    return i;
}

Instrument brass()
{
    Instrument i;
    i.wave = Wave::Saw;
    i.detuneCents = 7.0;
    i.envelope = {0.025, 0.15, 0.8, 0.12};
    // The cutoff starts below its end value, the reverse of the lead, bass and stab, so the tone
    // opens up after the attack.
    i.cutoff = 700.0;
    i.cutoffEnd = 4200.0;
    i.cutoffTime = 0.08;
    i.vibratoDepth = 0.08;
    i.vibratoRate = 5.0;
    i.vibratoDelay = 0.25;
    i.level = 0.2;
    return i;
}

struct Chord {
    int root;               // the bass note
    std::vector<int> tones; // the voicing of the stabs and arpeggios
};

// Capitals are major chords and small letters minor ones, so 'a' is A minor and 'A' throws. The
// tones are inverted where needed to stay between 55 and 67, which keeps the voicings close
// together from chord to chord, while the roots lie between 33 and 43.
Chord chord(char name)
{
    switch (name) {
    case 'C': return {36, {60, 64, 67}};
    case 'a': return {33, {57, 60, 64}};
    case 'F': return {41, {57, 60, 65}};
    case 'G': return {43, {55, 59, 62}};
    case 'd': return {38, {57, 62, 65}};
    case 'e': return {40, {59, 64, 67}};
    default: throw std::runtime_error(std::string("bad chord ") + name);
    }
}

constexpr double kBar = 16 * kSixteenth;

// Ends an effect where its sound has died away, with a 5 ms fade so the
// last sample is silence whatever was still ringing.
void finishEffect(Buffer& out)
{
    // Drops trailing samples quieter than 1e-4. This is measured on the mix as played, since the
    // effects call this before normalise.
    std::size_t end = out.data.size();
    while (end > 0 && std::abs(out.data[end - 1]) < 1e-4)
        --end;
    // Keeps 10 ms past the last audible sample, or up to the buffer's end if that comes first.
    // With the full 10 ms, the 5 ms fade touches only samples already under the threshold; it
    // shapes audible sound only when the buffer ended while something still rang.
    end = std::min(out.data.size(), end + static_cast<std::size_t>(out.rate / 100));
    out.data.resize(end);
    // Limited to the samples left, so a very short result cannot be indexed before its start. The
    // loop runs backwards from the last sample, whose factor is 0.
    const std::size_t fade = std::min(end, static_cast<std::size_t>(out.rate / 200));
    for (std::size_t i = 0; i < fade; ++i)
        out.data[end - 1 - i] *= static_cast<double>(i) / fade;
}

// ---------------------------------------------------------------- music

Buffer homeMusic()
{
    const std::string chords = "CaFGCadG";
    Buffer out(kMusicRate, chords.size() * kBar, true);
    Noise noise(0x1234u);

    const std::string melody = "E5/2 G5/2 C6/4 G5/2 E5/2 G5/4 | A5/2 G5/2 E5/2 C5/2 D5/4 E5/4 |"
                               "F5/2 A5/2 C6/4 A5/2 F5/2 A5/4 | G5/3 F5/1 E5/2 D5/2 B4/4 D5/4 |"
                               "E5/2 G5/2 C6/2 D6/2 E6/4 C6/4 | A5/2 C6/2 A5/2 E5/2 G5/4 -/4 |"
                               "F5/2 E5/2 D5/2 F5/2 A5/4 G5/4 | B4/2 D5/2 G5/2 F5/2 E5/2 D5/2 -/4";
    playLine(out, lead(), melody, 0.0, 0.8);

    const Instrument bassline = bass();
    const Instrument chops = stab();
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const Chord c = chord(chords[bar]);
        const double t0 = bar * kBar;
        const int pattern[8] = {0, 12, 7, 12, 0, 12, 7, 12};
        for (int e = 0; e < 8; ++e)
            playNote(out, bassline, t0 + e * 2 * kSixteenth, 1.6 * kSixteenth, c.root + pattern[e]);
        // Off-beat chord chops.
        for (int beat = 0; beat < 4; ++beat)
            for (int tone : c.tones)
                playNote(out, chops, t0 + (beat * 4 + 2) * kSixteenth, 1.2 * kSixteenth, tone);
        // Drums: kick on 1 and 3 (and a push before 3), snare on 2 and 4,
        // closed hats on the eighths.
        for (int s : {0, 8, 10})
            playDrum(out, Drum::Kick, t0 + s * kSixteenth, s == 10 ? 0.45 : 0.7, noise);
        for (int s : {4, 12})
            playDrum(out, Drum::Snare, t0 + s * kSixteenth, 0.42, noise);
        for (int s = 0; s < 16; s += 2)
            playDrum(out, s == 14 && bar % 2 == 1 ? Drum::OpenHat : Drum::ClosedHat, t0 + s * kSixteenth,
                     s % 4 == 2 ? 0.5 : 0.32, noise);
        if (bar == chords.size() - 1)
            for (int s : {13, 14, 15})
                playDrum(out, Drum::Snare, t0 + s * kSixteenth, 0.25 + 0.05 * (s - 13), noise);
    }
    removeDc(out);
    normaliseLoudness(out, kMusicDb);
    return out;
}

// One bar of the game track's band (bass, arpeggio, drums) at `t0`.
// Without `drive` it is the breakdown: held bass, no kick, sparse hats.
void gameBar(Buffer& out, char chordName, double t0, bool drive, bool crash, bool clap, bool roll, Noise& noise)
{
    const Instrument bassline = bass();
    const Instrument sparkle = bell();
    const Chord c = chord(chordName);
    if (drive) {
        const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
        for (int e = 0; e < 8; ++e)
            playNote(out, bassline, t0 + e * 2 * kSixteenth, 1.5 * kSixteenth, c.root + pattern[e]);
    } else {
        playNote(out, bassline, t0, 7 * kSixteenth, c.root);
        playNote(out, bassline, t0 + 8 * kSixteenth, 7 * kSixteenth, c.root + 7);
    }
    // A sixteenth-note arpeggio an octave up, quietly, for drive.
    for (int s = 0; s < 16; ++s) {
        const int tone = c.tones[static_cast<std::size_t>(s % 3)] + 12 * ((s / 3) % 2);
        playNote(out, sparkle, t0 + s * kSixteenth, 0.6 * kSixteenth, tone);
    }
    if (drive) {
        // Four on the floor, snare on 2 and 4, sixteenth hats with off-beat accents.
        for (int s : {0, 4, 8, 12})
            playDrum(out, Drum::Kick, t0 + s * kSixteenth, 0.7, noise);
        for (int s : {4, 12})
            playDrum(out, clap && s == 12 ? Drum::Clap : Drum::Snare, t0 + s * kSixteenth, 0.42, noise);
        for (int s = 0; s < 16; ++s)
            playDrum(out, s == 6 ? Drum::OpenHat : Drum::ClosedHat, t0 + s * kSixteenth, s % 2 ? 0.22 : 0.3, noise);
    } else {
        for (int s = 0; s < 16; s += 4)
            playDrum(out, Drum::ClosedHat, t0 + (s + 2) * kSixteenth, 0.3, noise);
        playDrum(out, Drum::Clap, t0 + 12 * kSixteenth, 0.3, noise);
    }
    if (crash)
        playDrum(out, Drum::Crash, t0, 0.35, noise);
    if (roll)
        for (int s : {12, 13, 14, 15})
            playDrum(out, Drum::Snare, t0 + s * kSixteenth, 0.22 + 0.05 * (s - 12), noise);
}

// 36 bars (67.5 s), longer than the longest ride, so the track does not
// come round again within a level: the theme, a second tune, a breakdown
// and the theme again with a bell line doubling it an octave up.
Buffer gameMusic()
{
    const std::string theme = "CGaFCGFGaFCG";
    const std::string second = "FGeaFGCC";
    const std::string breakdown = "aFGG";
    const std::string chords = theme + second + breakdown + theme;
    Buffer out(kMusicRate, chords.size() * kBar, true);
    Noise noise(0x5678u);

    const std::string themeMelody =
        "C6/1 -/1 G5/1 -/1 E5/2 G5/2 C6/2 D6/2 E6/2 D6/2 | D6/2 B5/2 G5/2 B5/2 D6/4 G6/2 F6/2 |"
        "E6/2 C6/2 A5/2 C6/2 E6/2 A6/2 G6/4 | F6/2 E6/2 C6/2 A5/2 C6/4 -/4 |"
        "E6/1 E6/1 -/2 E6/1 E6/1 -/2 G6/2 E6/2 C6/4 | D6/1 D6/1 -/2 D6/1 D6/1 -/2 B5/2 G5/2 B5/4 |"
        "A5/2 C6/2 F6/2 A6/2 G6/2 F6/2 E6/2 C6/2 | D6/4 G5/2 A5/2 B5/2 C6/2 D6/4 |"
        "C6/2 E6/2 A6/4 G6/2 E6/2 C6/4 | A5/2 C6/2 F6/4 E6/2 C6/2 A5/4 |"
        "G5/2 C6/2 E6/2 G6/2 E6/2 C6/2 G5/4 | B5/2 C6/2 D6/2 -/2 D6/1 E6/1 F6/1 -/1 G6/4";
    const std::string secondMelody = "A5/4 C6/2 A5/2 F5/4 A5/4 | B5/4 D6/2 B5/2 G5/4 -/4 |"
                                     "G5/2 B5/2 E6/4 D6/2 B5/2 G5/4 | A5/2 C6/2 E6/2 C6/2 A5/8 |"
                                     "F5/2 A5/2 C6/2 F6/2 E6/4 C6/4 | D6/2 B5/2 G5/2 B5/2 D6/4 F6/4 |"
                                     "E6/6 D6/2 C6/4 G5/4 | C6/8 -/4 G5/2 B5/2";
    Instrument melodyVoice = lead();
    melodyVoice.level = 0.2;
    const double repriseAt = static_cast<double>(theme.size() + second.size() + breakdown.size()) * kBar;
    playLine(out, melodyVoice, themeMelody, 0.0, 0.75, -12);
    Instrument secondVoice = melodyVoice;
    secondVoice.duty = 0.5;
    secondVoice.cutoff = 4500.0;
    secondVoice.cutoffEnd = 2200.0;
    playLine(out, secondVoice, secondMelody, theme.size() * kBar, 0.8, -12);
    playLine(out, melodyVoice, themeMelody, repriseAt, 0.75, -12);
    Instrument doubling = bell();
    doubling.level = 0.07;
    playLine(out, doubling, themeMelody, repriseAt, 0.6, 0);

    const std::size_t secondStarts = theme.size();
    const std::size_t breakdownStarts = secondStarts + second.size();
    const std::size_t repriseStarts = breakdownStarts + breakdown.size();
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const bool inBreakdown = bar >= breakdownStarts && bar < repriseStarts;
        const std::size_t sectionStart = bar < secondStarts      ? 0
                                         : bar < breakdownStarts ? secondStarts
                                         : bar < repriseStarts   ? breakdownStarts
                                                                 : repriseStarts;
        const std::size_t sectionBar = bar - sectionStart;
        const std::size_t next = bar + 1;
        const bool roll =
            next == secondStarts || next == breakdownStarts || next == repriseStarts || next == chords.size();
        gameBar(out, chords[bar], bar * kBar, !inBreakdown, sectionBar % 4 == 0 && !inBreakdown, sectionBar % 4 == 3,
                roll, noise);
    }
    removeDc(out);
    normaliseLoudness(out, kMusicDb);
    return out;
}

// ---------------------------------------------------------------- effects

Buffer click()
{
    Buffer out(kEffectRate, 0.07, false);
    Instrument tick;
    tick.wave = Wave::Sine;
    tick.layer = Wave::Triangle;
    tick.layerLevel = 0.3;
    tick.envelope = {0.001, 0.03, 0.0, 0.01};
    tick.level = 0.8;
    playNote(out, tick, 0.0, 0.035, 88.0, -7.0); // E6 dropping a fifth: a soft pop
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -21.0);
    return out;
}

Buffer pickup()
{
    Buffer out(kEffectRate, 0.5, false);
    Instrument coin = lead();
    coin.duty = 0.125;
    coin.vibratoDepth = 0.0;
    coin.envelope = {0.002, 0.2, 0.35, 0.12};
    coin.cutoff = 12000.0;
    coin.cutoffEnd = 6000.0;
    const double step = 0.045;
    playNote(out, coin, 0.0 * step, step, 79.0);      // G5
    playNote(out, coin, 1.0 * step, step, 84.0);      // C6
    playNote(out, coin, 2.0 * step, step, 88.0);      // E6
    playNote(out, coin, 3.0 * step, 0.18, 91.0, 0.3); // G6, brightening
    Instrument shine = bell();
    shine.level = 0.12;
    playNote(out, shine, 3.0 * step, 0.2, 103.0); // G7 glint
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -19.0);
    return out;
}

Buffer loss()
{
    Buffer out(kEffectRate, 0.7, false);
    Instrument womp = lead();
    womp.duty = 0.5;
    womp.envelope = {0.004, 0.1, 0.8, 0.1};
    womp.cutoff = 2600.0;
    womp.cutoffEnd = 500.0;
    womp.cutoffTime = 0.5;
    womp.vibratoDepth = 0.4;
    womp.vibratoRate = 9.0;
    womp.vibratoDelay = 0.05;
    playNote(out, womp, 0.0, 0.5, 79.0, -19.0); // G5 sliding down to C4
    Noise noise(0x4242u);
    playDrum(out, Drum::Kick, 0.0, 0.35, noise);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -18.5);
    return out;
}

// The run's start: a rising figure, a hit, then a held chord and a snare
// roll that carry on to the moment the game track comes in
// (kGameMusicEntry after the sting starts), so the music follows without
// a gap.
Buffer startSting()
{
    Buffer out(kEffectRate, kGameMusicEntry + 0.4, false);
    Noise noise(0x7777u);
    Instrument voice = lead();
    voice.vibratoDepth = 0.0;
    const int rise[] = {72, 76, 79, 84}; // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i)
        playNote(out, voice, i * kSixteenth, 0.9 * kSixteenth, rise[i]);
    const double hit = 4 * kSixteenth;
    Instrument held = brass();
    held.envelope = {0.01, 0.2, 0.6, 0.25};
    for (int tone : {72, 76, 79, 84})
        playNote(out, held, hit, 0.55, tone);
    playNote(out, bass(), hit, 0.5, 36);
    playDrum(out, Drum::Kick, hit, 0.8, noise);
    playDrum(out, Drum::Crash, hit, 0.5, noise);
    for (int i = 0; i < 4; ++i)
        playDrum(out, Drum::ClosedHat, i * kSixteenth, 0.4, noise);
    // The lead-in: a G chord swelling up to the entry, over a rising bass
    // and a snare roll that grows into the track's first downbeat.
    const double swell = hit + 0.6;
    const double swellLength = kGameMusicEntry - swell;
    Instrument pad = brass();
    pad.envelope = {swellLength * 0.8, 0.1, 1.0, 0.12};
    pad.level = 0.12;
    for (int tone : {67, 71, 74})
        playNote(out, pad, swell, swellLength, tone);
    Instrument walk = bass();
    walk.level = 0.28;
    const int steps[] = {43, 45, 47, 48, 50, 52, 53, 55};
    const double eighth = 2 * kSixteenth;
    for (int i = 0; i < 8; ++i) {
        const double at = kGameMusicEntry - (8 - i) * eighth * 0.5;
        playNote(out, walk, at, 0.8 * eighth * 0.5, steps[i]);
    }
    for (int i = 12; i >= 1; --i)
        playDrum(out, Drum::Snare, kGameMusicEntry - i * kSixteenth * 0.5, 0.1 + 0.035 * (12 - i), noise);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -18.0);
    return out;
}

Buffer finishFanfare()
{
    Buffer out(kEffectRate, 2.6, false);
    Noise noise(0x2468u);
    const Instrument horn = brass();
    const double triplet = kBeat / 3.0;
    // G4 G4 G4 | C5 (held) then a rising answer to a long C major chord.
    for (int i = 0; i < 3; ++i)
        playNote(out, horn, i * triplet, 0.8 * triplet, 67.0);
    playNote(out, horn, kBeat, 0.9 * kBeat, 72.0);
    playNote(out, horn, kBeat, 0.9 * kBeat, 64.0);
    const double answer = 2.0 * kBeat;
    playNote(out, horn, answer, 0.4 * kBeat, 76.0);
    playNote(out, horn, answer + 0.5 * kBeat, 0.4 * kBeat, 79.0);
    for (int tone : {72, 76, 79, 84})
        playNote(out, horn, answer + kBeat, 1.6 * kBeat, tone);
    playNote(out, bass(), answer + kBeat, 1.5 * kBeat, 36);
    for (int i = 0; i < 3; ++i)
        playDrum(out, Drum::Snare, i * triplet, 0.3, noise);
    playDrum(out, Drum::Kick, kBeat, 0.6, noise);
    for (int s = 0; s < 4; ++s)
        playDrum(out, Drum::Snare, answer + s * kSixteenth, 0.15 + 0.05 * s, noise);
    playDrum(out, Drum::Kick, answer + kBeat, 0.8, noise);
    playDrum(out, Drum::Crash, answer + kBeat, 0.55, noise);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -18.5);
    return out;
}

Buffer victoryJingle()
{
    Buffer out(kEffectRate, 3.2, false);
    Noise noise(0x1357u);
    Instrument voice = lead();
    voice.level = 0.25;
    // C E G C' | A F A C' | B G B D' | C' (held)
    const int bars = playLine(out, voice, "C5/1 E5/1 G5/1 C6/1 A4/1 C5/1 F5/1 A5/1 B4/1 D5/1 G5/1 B5/1 C6/6", 0.0, 0.9);
    (void)bars;
    const char chordOf[] = {'C', 'F', 'G'};
    for (int beat = 0; beat < 3; ++beat) {
        const Chord c = chord(chordOf[beat]);
        playNote(out, bass(), beat * kBeat, 0.9 * kBeat, c.root);
        for (int tone : c.tones)
            playNote(out, stab(), beat * kBeat, 0.8 * kBeat, tone);
        playDrum(out, Drum::Kick, beat * kBeat, 0.6, noise);
        playDrum(out, Drum::ClosedHat, beat * kBeat + 2 * kSixteenth, 0.4, noise);
    }
    const double landing = 3 * kBeat;
    Instrument held = brass();
    held.envelope = {0.01, 0.3, 0.7, 0.5};
    for (int tone : {60, 64, 67, 72})
        playNote(out, held, landing, 1.2, tone);
    Instrument sparkle = bell();
    for (int i = 0; i < 6; ++i)
        playNote(out, sparkle, landing + i * kSixteenth, kSixteenth,
                 84 +
                     (i % 3 == 0   ? 0
                      : i % 3 == 1 ? 4
                                   : 7) +
                     12 * (i / 3));
    playNote(out, bass(), landing, 1.1, 36);
    playDrum(out, Drum::Kick, landing, 0.8, noise);
    playDrum(out, Drum::Crash, landing, 0.6, noise);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, kVictoryDb);
    return out;
}

Buffer failJingle()
{
    Buffer out(kEffectRate, 2.7, false);
    Instrument sad = brass();
    sad.envelope = {0.03, 0.1, 0.75, 0.08};
    sad.cutoff = 500.0;
    sad.cutoffEnd = 1800.0;
    sad.cutoffTime = 0.15;
    sad.vibratoDepth = 0.0;
    // G4, F#4, F4 drooping, then a long wobbling E4.
    const double note = 0.36;
    playNote(out, sad, 0.0 * note, 0.85 * note, 67.0, -0.3);
    playNote(out, sad, 1.0 * note, 0.85 * note, 66.0, -0.3);
    playNote(out, sad, 2.0 * note, 0.85 * note, 65.0, -0.3);
    Instrument last = sad;
    last.vibratoDepth = 0.35;
    last.vibratoRate = 6.0;
    last.vibratoDelay = 0.1;
    last.envelope = {0.03, 0.3, 0.7, 0.45};
    playNote(out, last, 3.0 * note, 1.0, 64.0, -0.5);
    Instrument low = bass();
    low.envelope = {0.02, 0.3, 0.6, 0.4};
    playNote(out, low, 3.0 * note, 0.9, 36.0);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, kFailDb);
    return out;
}

// A gate that adds pizzas: a quick slide up into a bright major arpeggio
// with a sparkle on top.
Buffer gatePlus()
{
    Buffer out(kEffectRate, 0.7, false);
    Instrument zip = lead();
    zip.duty = 0.5;
    zip.vibratoDepth = 0.0;
    zip.envelope = {0.003, 0.05, 0.8, 0.02};
    playNote(out, zip, 0.0, 0.08, 72.0, 12.0); // C5 sliding up to C6
    Instrument chime = bell();
    chime.level = 0.2;
    chime.envelope = {0.002, 0.3, 0.0, 0.05};
    const int arpeggio[] = {84, 88, 91, 96}; // C6 E6 G6 C7
    for (int i = 0; i < 4; ++i)
        playNote(out, chime, 0.08 + i * 0.055, 0.25, arpeggio[i]);
    Instrument body = lead();
    body.vibratoDepth = 0.0;
    body.envelope = {0.003, 0.15, 0.4, 0.12};
    body.level = 0.15;
    for (int tone : {72, 76, 79})
        playNote(out, body, 0.08, 0.22, tone);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -18.5);
    return out;
}

// A gate that takes pizzas away: two falling square-wave notes, "uh-oh",
// over a soft low thump.
Buffer gateMinus()
{
    Buffer out(kEffectRate, 0.7, false);
    Noise noise(0x3131u);
    Instrument voice = lead();
    voice.duty = 0.5;
    voice.vibratoDepth = 0.0;
    voice.envelope = {0.004, 0.08, 0.7, 0.08};
    voice.cutoff = 3000.0;
    voice.cutoffEnd = 900.0;
    voice.cutoffTime = 0.35;
    playNote(out, voice, 0.0, 0.11, 74.0);        // D5
    playNote(out, voice, 0.14, 0.26, 69.0, -3.0); // A4 sagging to F#4
    Instrument low = bass();
    low.level = 0.3;
    playNote(out, low, 0.14, 0.22, 45.0);
    playDrum(out, Drum::Kick, 0.14, 0.3, noise);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -18.5);
    return out;
}

// A speed-up pad: a whoosh of noise opening upwards with a saw that climbs
// two octaves.
Buffer speedUp()
{
    Buffer out(kEffectRate, 0.8, false);
    Noise noise(0x5151u);
    NoiseBand whoosh;
    whoosh.lowFrom = 400.0;
    whoosh.lowTo = 9000.0;
    whoosh.highFrom = 150.0;
    whoosh.highTo = 2500.0;
    whoosh.envelope = {0.12, 0.2, 0.6, 0.25};
    whoosh.level = 0.9;
    playNoise(out, whoosh, 0.0, 0.35, noise);
    Instrument rise;
    rise.wave = Wave::Saw;
    rise.detuneCents = 12.0;
    rise.envelope = {0.05, 0.1, 0.8, 0.15};
    rise.cutoff = 800.0;
    rise.cutoffEnd = 6000.0;
    rise.cutoffTime = 0.3;
    rise.level = 0.12;
    playNote(out, rise, 0.0, 0.32, 55.0, 24.0); // G3 to G5
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -19.0);
    return out;
}

// The cheese puddle: a gooey squelch, a low tone wobbling down under a wet
// splat of noise.
Buffer brake()
{
    Buffer out(kEffectRate, 0.8, false);
    Noise noise(0x6161u);
    NoiseBand splat;
    splat.lowFrom = 2500.0;
    splat.lowTo = 400.0;
    splat.envelope = {0.004, 0.08, 0.3, 0.1};
    splat.level = 0.8;
    playNoise(out, splat, 0.0, 0.12, noise);
    Instrument goo;
    goo.wave = Wave::Triangle;
    goo.layer = Wave::Sine;
    goo.layerLevel = 0.4;
    goo.envelope = {0.01, 0.1, 0.7, 0.12};
    goo.vibratoDepth = 1.2;
    goo.vibratoRate = 14.0;
    goo.vibratoDelay = 0.0;
    goo.level = 0.5;
    playNote(out, goo, 0.02, 0.4, 50.0, -10.0); // D3 sagging to E2
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -19.0);
    return out;
}

// The flying fist: a heavy thud, a slap of noise, and a springy "boing".
Buffer fistHit()
{
    Buffer out(kEffectRate, 0.7, false);
    Noise noise(0x7171u);
    playDrum(out, Drum::Kick, 0.0, 1.0, noise);
    NoiseBand slap;
    slap.lowFrom = 5000.0;
    slap.lowTo = 800.0;
    slap.envelope = {0.001, 0.03, 0.0, 0.03};
    slap.level = 1.0;
    playNoise(out, slap, 0.0, 0.05, noise);
    Instrument spring;
    spring.wave = Wave::Sine;
    spring.layer = Wave::Triangle;
    spring.layerLevel = 0.2;
    spring.envelope = {0.005, 0.2, 0.3, 0.1};
    spring.vibratoDepth = 0.8;
    spring.vibratoRate = 11.0;
    spring.vibratoDelay = 0.0;
    spring.level = 0.35;
    playNote(out, spring, 0.03, 0.3, 62.0, -12.0); // D4 boinging down an octave
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -17.0);
    return out;
}

// A section of road giving way: a low boom, cracks, and a rumble of falling
// rubble that dies away.
Buffer roadDown()
{
    Buffer out(kEffectRate, 1.3, false);
    Noise noise(0x8181u);
    playDrum(out, Drum::Kick, 0.0, 0.9, noise);
    NoiseBand rumble;
    rumble.lowFrom = 500.0;
    rumble.lowTo = 120.0;
    rumble.envelope = {0.02, 0.3, 0.5, 0.35};
    rumble.level = 1.6;
    playNoise(out, rumble, 0.0, 0.6, noise);
    NoiseBand crack;
    crack.lowFrom = 7000.0;
    crack.lowTo = 2000.0;
    crack.highFrom = 800.0;
    crack.highTo = 800.0;
    crack.envelope = {0.001, 0.02, 0.0, 0.02};
    crack.level = 0.9;
    for (double at : {0.0, 0.07, 0.16, 0.21, 0.33, 0.47})
        playNoise(out, crack, at, 0.03, noise);
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -18.0);
    return out;
}

// The sound slider's test note: a short soft ping, heard at the volume
// just chosen.
Buffer sliderBlip()
{
    Buffer out(kEffectRate, 0.2, false);
    Instrument ping;
    ping.wave = Wave::Sine;
    ping.layer = Wave::Sine;
    ping.layerLevel = 0.2;
    ping.envelope = {0.003, 0.08, 0.0, 0.02};
    ping.level = 0.8;
    playNote(out, ping, 0.0, 0.09, 81.0); // A5
    finishEffect(out);
    removeDc(out);
    normaliseLoudness(out, -18.0);
    return out;
}

} // namespace

std::vector<Clip> makeClips()
{
    std::vector<Clip> clips;
    clips.push_back({"bgm_home", homeMusic()});
    clips.push_back({"bgm_game", gameMusic()});
    clips.push_back({"game_start", startSting()});
    clips.push_back({"btn_click", click()});
    clips.push_back({"get_pizza", pickup()});
    clips.push_back({"lose_pizza", loss()});
    clips.push_back({"finish_line", finishFanfare()});
    clips.push_back({"victory", victoryJingle()});
    clips.push_back({"fail", failJingle()});
    clips.push_back({"gate_plus", gatePlus()});
    clips.push_back({"gate_minus", gateMinus()});
    clips.push_back({"speed_up", speedUp()});
    clips.push_back({"brake", brake()});
    clips.push_back({"fist_hit", fistHit()});
    clips.push_back({"road_down", roadDown()});
    clips.push_back({"slider_blip", sliderBlip()});
    return clips;
}

} // namespace synth
