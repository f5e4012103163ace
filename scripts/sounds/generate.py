#!/usr/bin/env python3
"""Makes the app's sounds: three ambient loops, eight chiptune music loops and the game pad's
blip, synthesised here and encoded to MP3 with lame into resources/sounds/.

Run by a developer when a sound changes (`scripts/sounds/generate.py`); the build only uses
the committed MP3 files. Everything is seeded, so a run gives the same samples each time.

Loops are made circular: filters run twice around the buffer and note tails that pass the end
are folded back onto the start, so the last sample leads straight into the first and a loop
has no seam to click at. Music loops are whole bars.
"""

import argparse
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
TAU = 2 * math.pi


# ---------------------------------------------------------------- helpers


def circular_lowpass(samples, cutoff_hz):
    """One-pole low-pass run twice around the loop, so the end meets the start."""
    a = 1 - math.exp(-TAU * cutoff_hz / RATE)
    y = 0.0
    out = [0.0] * len(samples)
    for _ in range(2):
        for i, x in enumerate(samples):
            y += a * (x - y)
            out[i] = y
    return out


def circular_highpass(samples, cutoff_hz):
    low = circular_lowpass(samples, cutoff_hz)
    return [x - l for x, l in zip(samples, low)]


def circular_bandpass(samples, centre_hz, q, centre_mod=None):
    """State-variable band-pass, twice around the loop; `centre_mod(i)` scales the centre."""
    out = [0.0] * len(samples)
    low = band = 0.0
    damp = 1.0 / q
    for _ in range(2):
        for i, x in enumerate(samples):
            centre = centre_hz * (centre_mod(i) if centre_mod else 1.0)
            f = 2 * math.sin(math.pi * min(centre, RATE / 6) / RATE)
            high = x - low - damp * band
            band += f * high
            low += f * band
            out[i] = band
    return out


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def mix(*layers):
    return [sum(values) for values in zip(*layers)]


def loop_lfo(length, cycles, phase=0.0):
    """A sine that makes whole cycles over the loop, 0..1."""
    return [0.5 + 0.5 * math.sin(TAU * (cycles * i / length) + phase) for i in range(length)]


def write_wav(path, samples):
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        clipped = (max(-32767, min(32767, int(round(s * 32767)))) for s in samples)
        out.writeframes(b"".join(struct.pack("<h", s) for s in clipped))


def encode(samples, mp3_path, kbps):
    with tempfile.TemporaryDirectory() as tmp:
        wav_path = os.path.join(tmp, "sound.wav")
        write_wav(wav_path, samples)
        # Mono at an average bit rate. Average-rate files always open with lame's info frame,
        # which records the encoder's delay and padding, so a decoder gives back exactly these
        # samples (constant-rate frames at low rates are too small to hold it). 44.1 kHz is the
        # player's own rate: the files decode without a rate change that could drop the tail.
        subprocess.run(
            ["lame", "--quiet", "--abr", str(kbps), "-m", "m", "--resample", "44.1", "-q", "2",
             wav_path, mp3_path],
            check=True,
        )


# ---------------------------------------------------------------- ambient


def drops(rng, length, per_second, strength, decay_ms, bright_hz):
    """Drops on a surface: short noisy ticks scattered round the loop."""
    out = [0.0] * length
    decay = math.exp(-1.0 / (RATE * decay_ms / 1000))
    count = int(per_second * length / RATE)
    for _ in range(count):
        start = rng.randrange(length)
        amp = strength * rng.uniform(0.2, 1.0)
        env = amp
        for k in range(int(RATE * decay_ms / 1000 * 5)):
            out[(start + k) % length] += env * rng.uniform(-1, 1)
            env *= decay
    return circular_highpass(out, bright_hz)


def heavy_rain(seconds):
    rng = random.Random(10)
    n = int(seconds * RATE)
    white = [rng.uniform(-1, 1) for _ in range(n)]
    body = circular_lowpass(circular_lowpass(white, 2500), 4000)
    hiss = circular_highpass(white, 3000)
    swell = loop_lfo(n, 2, 0.3)
    body = [b * (0.85 + 0.15 * s) for b, s in zip(body, swell)]
    ticks = drops(rng, n, 900, 0.5, 4, 1200)
    rumble = circular_lowpass([rng.uniform(-1, 1) for _ in range(n)], 180)
    rain = mix(normalise(body, 0.5), normalise(hiss, 0.12), normalise(ticks, 0.35),
               normalise(rumble, 0.2))
    return normalise(rain, 0.7)


def thunder(rng, length, at, seconds, peak):
    """A crack then a long low rumble that rolls, folded round the loop."""
    n = int(seconds * RATE)
    noise = [rng.uniform(-1, 1) for _ in range(n)]
    low = normalise(circular_lowpass(circular_lowpass(noise, 120), 200), 1.0)
    mid = normalise(circular_lowpass(noise, 1200), 1.0)
    out = [0.0] * length
    attack = int(0.03 * RATE)
    swell = int(0.6 * RATE)
    for k in range(n):
        t = k / RATE
        crack = 0.7 * mid[k] * min(1.0, k / attack) * math.exp(-t / 0.3)
        # The rumble swells in after the crack and rolls a few times as it dies away.
        roll = 0.65 + 0.35 * math.sin(TAU * 0.7 * t)
        rumble = low[k] * min(1.0, k / swell) * math.exp(-t / (seconds * 0.4)) * roll
        out[(at + k) % length] += peak * (crack + rumble)
    return out


def thunderstorm(seconds):
    rng = random.Random(11)
    n = int(seconds * RATE)
    white = [rng.uniform(-1, 1) for _ in range(n)]
    rain = normalise(circular_lowpass(circular_lowpass(white, 1800), 3000), 0.3)
    ticks = normalise(drops(rng, n, 500, 0.5, 4, 1000), 0.15)
    claps = mix(thunder(rng, n, int(1.5 * RATE), 6.5, 1.0),
                thunder(rng, n, int(9.5 * RATE), 5.5, 0.7))
    storm = mix(rain, ticks, normalise(claps, 0.9))
    return normalise(storm, 0.85)


def strong_wind(seconds):
    rng = random.Random(12)
    n = int(seconds * RATE)
    white = [rng.uniform(-1, 1) for _ in range(n)]
    # Gusts: two slow swells of different pace that both fit the loop.
    gust = [0.55 * a + 0.45 * b for a, b in zip(loop_lfo(n, 3, 0.0), loop_lfo(n, 5, 1.7))]
    howl = circular_bandpass(white, 420, 6, lambda i: 0.7 + 0.8 * gust[i])
    whistle = circular_bandpass(white, 1300, 12, lambda i: 0.8 + 0.5 * gust[i])
    roar = circular_lowpass(circular_lowpass(white, 350), 500)
    wind = [
        (0.55 * h + 0.12 * w) * (0.35 + 0.65 * g) + 0.4 * r * (0.5 + 0.5 * g)
        for h, w, r, g in zip(normalise(howl, 1), normalise(whistle, 1), normalise(roar, 1), gust)
    ]
    return normalise(wind, 0.75)


# ---------------------------------------------------------------- music

SCALES = {
    "major": [0, 2, 4, 5, 7, 9, 11],
    "minor": [0, 2, 3, 5, 7, 8, 10],
    "dorian": [0, 2, 3, 5, 7, 9, 10],
}


def freq(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


class Track:
    """A buffer of whole bars into which notes are drawn; tails wrap to the start."""

    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.length = int(round(bars * 4 * self.beat * RATE))
        self.out = [0.0] * self.length

    def at(self, beats):
        return int(round(beats * self.beat * RATE))

    def note(self, start_beats, beats, midi, shape, volume, duty=0.5, release=0.04, vibrato=0.0):
        start = self.at(start_beats)
        hold = int(beats * self.beat * RATE * 0.92)
        tail = int(release * RATE)
        f = freq(midi)
        phase = 0.0
        attack = int(0.004 * RATE)
        for k in range(hold + tail):
            t = k / RATE
            vib = 1 + vibrato * math.sin(TAU * 5.5 * t) * min(1.0, t / 0.25)
            phase = (phase + f * vib / RATE) % 1.0
            if shape == "pulse":
                v = 1.0 if phase < duty else -1.0
            elif shape == "triangle":
                v = 4 * abs(phase - 0.5) - 1
            else:
                v = math.sin(TAU * phase)
            env = min(1.0, k / attack) if k < attack else 1.0
            if k < hold:
                env *= 1.0 - 0.25 * min(1.0, t / (beats * self.beat))  # slight decay
            else:
                env *= 0.75 * (1 - (k - hold) / tail)
            self.out[(start + k) % self.length] += volume * env * v

    def drum(self, start_beats, kind, volume, rng):
        start = self.at(start_beats)
        if kind == "kick":
            n = int(0.12 * RATE)
            phase = 0.0
            for k in range(n):
                t = k / RATE
                phase += (55 + 110 * math.exp(-t / 0.02)) / RATE
                v = math.sin(TAU * phase) * math.exp(-t / 0.05)
                self.out[(start + k) % self.length] += volume * v
        else:
            seconds, fall = (0.12, 0.04) if kind == "snare" else (0.035, 0.008)
            n = int(seconds * RATE)
            for k in range(n):
                v = rng.uniform(-1, 1) * math.exp(-(k / RATE) / fall)
                self.out[(start + k) % self.length] += volume * v


def chord_tones(root, scale, degree):
    steps = SCALES[scale]
    return [root + steps[(degree + i) % 7] + 12 * ((degree + i) // 7) for i in (0, 2, 4)]


RHYTHMS = [
    [1, 1, 1, 1],
    [1.5, 0.5, 1, 1],
    [0.5, 0.5, 1, 2],
    [2, 1, 1],
    [1, 0.5, 0.5, 1, 1],
    [0.5, 0.5, 0.5, 0.5, 1, 1],
    [3, 1],
]


def song(spec):
    rng = random.Random(spec["seed"])
    bars = spec["bars"]
    track = Track(spec["bpm"], bars)
    root, scale = spec["root"], spec["scale"]
    steps = SCALES[scale]
    progression = spec["chords"]
    lead_duty = spec.get("duty", 0.25)
    # A two-bar phrase repeated with variation keeps the tune memorable.
    phrase_rhythms = [rng.choice(RHYTHMS) for _ in range(4)]
    pitch = 7  # scale index above the root, two octaves up
    for bar in range(bars):
        chord = progression[bar % len(progression)]
        tones = chord_tones(root, scale, chord)
        base = bar * 4
        # Bass: root and octave on eighths or quarters.
        for step in range(8 if spec["drive"] else 4):
            length = 0.5 if spec["drive"] else 1
            midi = tones[0] - 24 + (12 if spec["drive"] and step % 2 else 0)
            track.note(base + step * length, length, midi, "triangle", 0.32)
        # Arpeggio: quiet thin pulse on sixteenths.
        if spec["arp"]:
            for step in range(16):
                midi = tones[step % 3] + (12 if step % 6 >= 3 else 0)
                track.note(base + step * 0.25, 0.25, midi, "pulse", 0.05, duty=0.125, release=0.01)
        # Lead melody.
        rhythm = phrase_rhythms[bar % 4] if bar % 8 < 6 else rng.choice(RHYTHMS)
        t = 0.0
        for length in rhythm:
            if t == 0 or length >= 2:
                # Strong beats land on a chord tone near the last pitch.
                targets = [steps.index((tn - root) % 12) + 7 * ((tn - root) // 12) + 7
                           for tn in tones if (tn - root) % 12 in steps]
                pitch = min(targets, key=lambda p: abs(p - pitch) + rng.random())
            else:
                pitch += rng.choice([-2, -1, -1, 1, 1, 2])
            pitch = max(4, min(13, pitch))
            if bar == bars - 1 and t + length >= 4:
                pitch = 7  # the last note of the loop comes home to the root
            midi = root + 12 + steps[pitch % 7] + 12 * (pitch // 7 - 1)
            if rng.random() > 0.12 or t == 0:
                track.note(base + t, length, midi, "pulse", 0.16, duty=lead_duty,
                           vibrato=0.004 if length >= 1.5 else 0.0)
            t += length
        # Drums.
        if spec["drums"]:
            for eighth in range(8):
                track.drum(base + eighth * 0.5, "hat", 0.06, rng)
            track.drum(base, "kick", 0.45, rng)
            track.drum(base + 2, "kick", 0.45, rng)
            track.drum(base + 1, "snare", 0.14, rng)
            track.drum(base + 3, "snare", 0.14, rng)
    out = circular_lowpass(track.out, 6000)
    return normalise(out, 0.8)


MUSIC = {
    # The About screen's tracks and the music page's own; each a loop of whole bars.
    "bgm112": dict(bpm=112, bars=8, root=57, scale="minor", chords=[0, 5, 2, 6], seed=112,
                   drive=False, arp=True, drums=False, duty=0.25),
    "bgm120": dict(bpm=120, bars=8, root=60, scale="major", chords=[0, 4, 5, 3], seed=120,
                   drive=True, arp=True, drums=True, duty=0.5),
    "bgm200": dict(bpm=132, bars=8, root=62, scale="dorian", chords=[0, 3, 0, 4], seed=200,
                   drive=True, arp=False, drums=True, duty=0.25),
    "bgm220": dict(bpm=140, bars=8, root=64, scale="minor", chords=[0, 5, 3, 4], seed=220,
                   drive=True, arp=True, drums=True, duty=0.125),
    "bgm250": dict(bpm=96, bars=8, root=65, scale="major", chords=[0, 3, 4, 0], seed=250,
                   drive=False, arp=True, drums=False, duty=0.5),
    "bgm300": dict(bpm=150, bars=12, root=55, scale="major", chords=[0, 3, 4, 4], seed=300,
                   drive=True, arp=True, drums=True, duty=0.25),
    "bgm400": dict(bpm=126, bars=8, root=58, scale="major", chords=[0, 5, 3, 4], seed=400,
                   drive=True, arp=True, drums=True, duty=0.5),
    "bgm300.2": dict(bpm=84, bars=8, root=57, scale="minor", chords=[0, 3, 5, 4], seed=302,
                     drive=False, arp=True, drums=False, duty=0.25),
}


# ---------------------------------------------------------------- blip


def brick():
    """The game pad's blip: a short square chirp that falls an octave."""
    n = int(0.09 * RATE)
    out = []
    phase = 0.0
    for k in range(n):
        t = k / RATE
        phase = (phase + (1320 * 2 ** (-t / 0.09)) / RATE) % 1.0
        env = min(1.0, k / 40) * (1 - k / n) ** 1.5
        out.append((0.6 if phase < 0.5 else -0.6) * env)
    return circular_lowpass(out, 7000)


# ---------------------------------------------------------------- main


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..",
                                                      "resources", "sounds"))
    parser.add_argument("--only", nargs="*", help="names to make (default: all)")
    args = parser.parse_args()
    if not shutil.which("lame"):
        sys.exit("generate.py: lame is needed (apt-get install lame)")
    os.makedirs(args.out, exist_ok=True)

    jobs = {
        "nature0": (lambda: heavy_rain(16.0), 32),
        "nature1": (lambda: thunderstorm(16.0), 32),
        "nature2": (lambda: strong_wind(16.0), 32),
        "brick": (brick, 32),
    }
    for name, spec in MUSIC.items():
        jobs[name] = ((lambda spec=spec: song(spec)), 48)
    for name, (make, kbps) in jobs.items():
        if args.only and name not in args.only:
            continue
        samples = make()
        path = os.path.join(args.out, name + ".mp3")
        encode(samples, path, kbps)
        print(f"{name}.mp3  {len(samples) / RATE:6.2f} s  {os.path.getsize(path) // 1024:4d} KB")


if __name__ == "__main__":
    main()
