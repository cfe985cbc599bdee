#!/usr/bin/env python3
"""Measures sound: loudness (RMS, dB of full scale), DC offset, peak, and
the gaps of silence longer than --gap seconds.

  measure-audio.py FILE.wav ...            one line per clip
  measure-audio.py --raw RECORDING.raw     a recording of SDL's "disk" audio
                                           driver: 48 kHz float32 stereo

With --raw it also prints the loudness of each second, so the music, the
jingles and the gaps between them can be read off a played run.
"""
import argparse
import array
import math
import sys
import wave


def wav_samples(path):
    with wave.open(path, "rb") as w:
        if w.getsampwidth() != 2:
            sys.exit(f"{path}: only 16-bit WAV files are measured")
        channels, rate = w.getnchannels(), w.getframerate()
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    mono = [sum(data[i:i + channels]) / channels / 32768.0 for i in range(0, len(data), channels)]
    return mono, rate


def raw_samples(path):
    data = array.array("f")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    return [(data[i] + data[i + 1]) / 2.0 for i in range(0, len(data) - 1, 2)], 48000


def db(value):
    return 20.0 * math.log10(value) if value > 0 else float("-inf")


def rms(samples):
    return math.sqrt(sum(v * v for v in samples) / len(samples)) if samples else 0.0


def gaps(samples, rate, threshold_db, shortest):
    """Runs of 10 ms windows all below threshold_db, at least `shortest` long."""
    window = rate // 100
    found, start = [], None
    for w in range(0, len(samples) // window):
        quiet = db(rms(samples[w * window:(w + 1) * window])) < threshold_db
        if quiet and start is None:
            start = w
        elif not quiet and start is not None:
            if (w - start) / 100.0 >= shortest:
                found.append((start / 100.0, w / 100.0))
            start = None
    if start is not None and (len(samples) // window - start) / 100.0 >= shortest:
        found.append((start / 100.0, len(samples) // window / 100.0))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("files", nargs="+")
    parser.add_argument("--raw", action="store_true", help="the files are disk-driver recordings")
    parser.add_argument("--gap", type=float, default=0.3, help="shortest gap reported, seconds")
    parser.add_argument("--silence", type=float, default=-50.0, help="silence threshold, dB of full scale")
    args = parser.parse_args()
    for path in args.files:
        samples, rate = raw_samples(path) if args.raw else wav_samples(path)
        if not samples:
            print(f"{path}: empty")
            continue
        mean = sum(samples) / len(samples)
        peak = max(abs(v) for v in samples)
        print(f"{path}: {len(samples) / rate:.2f} s, RMS {db(rms(samples)):.1f} dBFS, "
              f"peak {db(peak):.1f} dBFS, DC {mean:+.4f}")
        for begin, end in gaps(samples, rate, args.silence, args.gap):
            print(f"  silent {begin:.2f} .. {end:.2f} s")
        if args.raw:
            for second in range(int(len(samples) / rate)):
                part = samples[second * rate:(second + 1) * rate]
                print(f"  {second:3d} s  RMS {db(rms(part)):6.1f} dBFS")


if __name__ == "__main__":
    main()
