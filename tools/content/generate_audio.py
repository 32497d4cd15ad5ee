#!/usr/bin/env python3
"""Writes every sound and music loop of the game into content/Resources/Audio as Ogg Vorbis.

Everything is synthesised here from oscillators, noise, envelopes and simple filters (the music is
a few short sequenced loops), with the standard library only; oggenc (vorbis-tools) encodes the
result. Effects are mono at 22050 Hz; the loops are mono too, to keep the folder small.

    python3 tools/content/generate_audio.py          # writes the files that changed
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "Resources", "Audio")
TAU = 2 * math.pi


# ---- building blocks -----------------------------------------------------------------------------

def n_samples(seconds):
    return max(1, int(seconds * RATE))


def silence(seconds):
    return [0.0] * n_samples(seconds)


def osc(kind, freq, seconds, freq_end=None, phase=0.0):
    """An oscillator whose frequency glides exponentially from freq to freq_end."""
    n = n_samples(seconds)
    out = [0.0] * n
    f_end = freq if freq_end is None else freq_end
    ratio = math.log(f_end / freq) if freq > 0 and f_end > 0 else 0.0
    p = phase
    for i in range(n):
        f = freq * math.exp(ratio * i / n)
        p += f / RATE
        x = p - math.floor(p)
        if kind == "sine":
            out[i] = math.sin(TAU * x)
        elif kind == "square":
            out[i] = 1.0 if x < 0.5 else -1.0
        elif kind == "saw":
            out[i] = 2.0 * x - 1.0
        elif kind == "tri":
            out[i] = 4.0 * abs(x - 0.5) - 1.0
    return out


def noise(seconds, seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1.0, 1.0) for _ in range(n_samples(seconds))]


def env(sig, attack=0.005, decay=0.2, curve=5.0):
    """A quick attack, then an exponential fall over `decay` seconds (the sound's length)."""
    n = len(sig)
    a = max(1, int(attack * RATE))
    d = max(1, int(decay * RATE))
    out = [0.0] * n
    for i in range(n):
        if i < a:
            g = i / a
        else:
            t = (i - a) / d
            g = math.exp(-curve * t) * max(0.0, 1.0 - t * 0.15)
        out[i] = sig[i] * g
    return out


def lowpass(sig, cutoff, cutoff_end=None):
    """One-pole low-pass, the cutoff gliding linearly."""
    out = [0.0] * len(sig)
    y = 0.0
    c_end = cutoff if cutoff_end is None else cutoff_end
    n = len(sig)
    for i, x in enumerate(sig):
        c = cutoff + (c_end - cutoff) * i / n
        k = 1.0 - math.exp(-TAU * c / RATE)
        y += k * (x - y)
        out[i] = y
    return out


def highpass(sig, cutoff):
    low = lowpass(sig, cutoff)
    return [a - b for a, b in zip(sig, low)]


def mix(*parts):
    """Sums (signal, gain, start seconds) parts into one signal."""
    length = max(int(s * RATE) + len(sig) for sig, _, s in parts)
    out = [0.0] * length
    for sig, gain, start in parts:
        o = int(start * RATE)
        for i, x in enumerate(sig):
            out[o + i] += x * gain
    return out


def seq(*parts):
    """Plays signals one after another."""
    out = []
    for p in parts:
        out.extend(p)
    return out


def tone(freq, seconds, kind="square", gain=1.0, decay=None, attack=0.004, freq_end=None, cutoff=None):
    s = osc(kind, freq, seconds, freq_end)
    if cutoff:
        s = lowpass(s, cutoff)
    s = env(s, attack, decay or seconds, 4.0)
    return [x * gain for x in s]


def normalise(sig, peak=0.85):
    m = max((abs(x) for x in sig), default=0.0)
    if m <= 0:
        return sig
    fade = min(len(sig), int(0.004 * RATE))  # no click at the end
    out = [x * peak / m for x in sig]
    for i in range(fade):
        out[len(out) - 1 - i] *= i / fade
    return out


def note(name):
    """'A4' -> Hz."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2 ** ((semis + 12 * (octave - 4)) / 12)


# ---- effects -------------------------------------------------------------------------------------

def swish(seconds, lo, hi, seed, gain=1.0):
    """Air moved by a blade: noise through a sweeping low-pass, swelling then falling."""
    s = lowpass(noise(seconds, seed), lo, hi)
    s = highpass(s, 300)
    n = len(s)
    return [x * gain * math.sin(math.pi * i / n) ** 2 for i, x in enumerate(s)]


def thump(freq, seconds, gain=1.0):
    return tone(freq, seconds, "sine", gain, seconds * 0.6, 0.002, freq * 0.4)


def crack(seconds, seed, cutoff=4000, gain=1.0):
    return [x * gain for x in env(lowpass(noise(seconds, seed), cutoff), 0.001, seconds, 6.0)]


def arpeggio(notes, step, kind="square", gain=0.5, hold=None, cutoff=3000):
    parts = [(tone(note(n), hold or step * 2, kind, gain, cutoff=cutoff), 1.0, i * step) for i, n in enumerate(notes)]
    return mix(*parts)


def zap(f0, f1, seconds, kind="saw", cutoff=3000):
    return env(lowpass(osc(kind, f0, seconds, f1), cutoff), 0.003, seconds, 3.5)


def effects():
    fx = {}
    # Heroes: the Warden (sword and shield), the Ranger (bow), the Sage (spells), the Vanguard (spear).
    fx["Heroes/Warden/Attack"] = mix((swish(0.18, 800, 5000, 1), 1.0, 0), (thump(180, 0.1), 0.4, 0.08))
    fx["Heroes/Warden/Skill1"] = mix((swish(0.2, 600, 3000, 2), 0.8, 0), (thump(90, 0.35), 1.0, 0.12),
                                     (crack(0.2, 3, 2500), 0.6, 0.12))
    fx["Heroes/Warden/Skill2"] = mix((tone(note("G3"), 0.6, "saw", 0.5, cutoff=1200), 1, 0),
                                     (tone(note("D4"), 0.6, "saw", 0.4, cutoff=1400), 1, 0.05),
                                     (tone(note("G4"), 0.55, "square", 0.3, cutoff=1600), 1, 0.1))
    fx["Heroes/Warden/Ult"] = mix(*[(swish(0.22, 700, 4500, 10 + k), 0.8, k * 0.12) for k in range(5)],
                                  (thump(70, 0.6), 0.8, 0))
    fx["Heroes/Ranger/Attack"] = mix((tone(900, 0.07, "tri", 0.6, freq_end=500), 1, 0),
                                     (swish(0.16, 2000, 7000, 20), 0.6, 0.02))
    fx["Heroes/Ranger/Skill1"] = mix(*[(tone(1000 + 120 * k, 0.07, "tri", 0.5, freq_end=500), 1, k * 0.045)
                                       for k in range(4)], (swish(0.25, 2000, 7000, 21), 0.6, 0.03))
    fx["Heroes/Ranger/Skill2"] = mix((tone(900, 0.08, "tri", 0.6, freq_end=500), 1, 0),
                                     (tone(2600, 0.4, "sine", 0.3, freq_end=1800), 1, 0.05),
                                     (crack(0.3, 22, 8000, 0.3), 1, 0.05))
    fx["Heroes/Ranger/Ult"] = mix((zap(300, 1200, 0.5, "square", 2000), 0.5, 0),
                                  *[(tone(1400, 0.1, "tri", 0.4, freq_end=600), 1, 0.3 + k * 0.06) for k in range(5)])
    fx["Heroes/Sage/Attack"] = mix((zap(700, 1500, 0.22, "sine", 4000), 0.8, 0),
                                   (tone(1800, 0.15, "sine", 0.3, freq_end=2400), 1, 0.02))
    fx["Heroes/Sage/Skill1"] = mix((zap(200, 600, 0.25, "saw", 1500), 0.6, 0),
                                   (crack(0.45, 30, 1800), 1.0, 0.2), (thump(60, 0.4), 0.7, 0.2))
    fx["Heroes/Sage/Skill2"] = mix((tone(note("E3"), 0.7, "saw", 0.5, freq_end=note("E2"), cutoff=900), 1, 0),
                                   (crack(0.5, 31, 600), 0.8, 0.1))
    fx["Heroes/Sage/Ult"] = mix(*[(tone(note(n), 0.9, "sine", 0.35), 1, k * 0.09)
                                  for k, n in enumerate(["C4", "E4", "G4", "B4", "D5", "G5"])],
                                (zap(100, 400, 0.9, "saw", 800), 0.4, 0))
    fx["Heroes/Vanguard/Attack"] = mix((swish(0.14, 1200, 6000, 40), 1.0, 0), (crack(0.05, 41, 6000), 0.4, 0.09))
    fx["Heroes/Vanguard/Skill1"] = mix((swish(0.25, 500, 3000, 42), 0.9, 0), (thump(120, 0.3), 1.0, 0.15))
    fx["Heroes/Vanguard/Skill2"] = mix((swish(0.35, 1500, 7000, 43), 1.0, 0), (crack(0.1, 44, 5000), 0.5, 0.3))
    fx["Heroes/Vanguard/Ult"] = mix((zap(80, 40, 0.8, "saw", 400), 1.0, 0), (crack(0.7, 45, 1200), 0.9, 0.05),
                                    (thump(50, 0.8), 1.0, 0))
    # Enemies.
    fx["Enemies/Swing"] = mix((swish(0.2, 500, 2500, 50), 1.0, 0), (thump(110, 0.12), 0.5, 0.1))
    fx["Enemies/Shot"] = mix((tone(500, 0.12, "square", 0.4, freq_end=250, cutoff=1500), 1, 0),
                             (swish(0.15, 1000, 4000, 51), 0.5, 0.02))
    fx["Enemies/Special"] = mix((zap(150, 60, 0.5, "saw", 700), 0.8, 0), (crack(0.4, 52, 900), 0.6, 0.1))
    # Hits.
    fx["Hits/Normal"] = mix((thump(160, 0.12), 1.0, 0), (crack(0.06, 60, 3500), 0.6, 0))
    fx["Hits/Critical"] = mix((thump(120, 0.2), 1.0, 0), (crack(0.12, 61, 6000), 0.8, 0),
                              (tone(1600, 0.18, "square", 0.25, freq_end=900, cutoff=5000), 1, 0))
    fx["Hits/Blocked"] = mix((tone(1250, 0.25, "sine", 0.5), 1, 0), (tone(1710, 0.2, "sine", 0.35), 1, 0),
                             (crack(0.03, 62, 8000), 0.4, 0))
    fx["Hits/Dodged"] = swish(0.22, 2500, 800, 63)
    # Deaths.
    fx["Deaths/Grunt"] = mix((tone(300, 0.35, "saw", 0.5, freq_end=90, cutoff=1200), 1, 0), (crack(0.2, 70, 1500), 0.4, 0))
    fx["Deaths/Boss"] = mix((tone(160, 1.2, "saw", 0.6, freq_end=40, cutoff=700), 1, 0), (crack(1.0, 71, 900), 0.8, 0),
                            (thump(45, 1.0), 1.0, 0))
    fx["Deaths/Hero"] = mix(*[(tone(note(n), 0.35, "tri", 0.5), 1, k * 0.16) for k, n in enumerate(["A4", "F4", "D4", "A3"])])
    # Battle.
    fx["Battle/EdgeWarning"] = seq(tone(880, 0.09, "square", 0.4, cutoff=3000), silence(0.05),
                                   tone(880, 0.09, "square", 0.4, cutoff=3000))
    fx["Battle/Countdown"] = tone(660, 0.15, "square", 0.5, cutoff=2500)
    fx["Battle/WaveStart"] = mix((tone(note("C4"), 0.5, "saw", 0.4, cutoff=2000), 1, 0),
                                 (tone(note("G4"), 0.6, "saw", 0.4, cutoff=2200), 1, 0.12),
                                 (thump(80, 0.4), 0.8, 0))
    fx["Battle/StageClear"] = arpeggio(["C5", "E5", "G5", "C6"], 0.07, "square", 0.4)
    # Loot.
    fx["Loot/Gold"] = seq(tone(1320, 0.06, "square", 0.35, cutoff=5000), tone(1760, 0.2, "square", 0.35, cutoff=5000))
    fx["Loot/Gem"] = mix((tone(2093, 0.35, "sine", 0.5), 1, 0), (tone(3136, 0.3, "sine", 0.3), 1, 0.05),
                         (tone(4186, 0.25, "sine", 0.2), 1, 0.1))
    fx["Loot/Mercury"] = tone(500, 0.3, "sine", 0.6, freq_end=1400)
    fx["Loot/Chest"] = mix((crack(0.12, 80, 1200), 0.8, 0), (arpeggio(["G4", "C5", "E5", "G5", "C6"], 0.05, "tri", 0.5), 1, 0.08))
    fx["Loot/Health"] = mix((tone(note("C5"), 0.4, "sine", 0.5, freq_end=note("G5")), 1, 0),
                            (tone(note("E5"), 0.35, "sine", 0.3, freq_end=note("B5")), 1, 0.06))
    fx["Loot/Item"] = seq(tone(990, 0.07, "tri", 0.5), tone(1480, 0.15, "tri", 0.5))
    # Interface.
    fx["UI/Click"] = tone(1800, 0.035, "square", 0.35, cutoff=4000)
    fx["UI/Toggle"] = seq(tone(1200, 0.03, "square", 0.3, cutoff=4000), tone(1600, 0.04, "square", 0.3, cutoff=4000))
    fx["UI/Purchase"] = mix((crack(0.05, 90, 6000), 0.5, 0), arpeggio_part(["E5", "A5", "C#6"], 0.06, 0.04))
    fx["UI/Refuse"] = seq(tone(220, 0.12, "square", 0.4, cutoff=1200), tone(185, 0.2, "square", 0.4, cutoff=1200))
    fx["UI/PowerLevelUp"] = mix((zap(300, 1200, 0.35, "saw", 3000), 0.4, 0),
                                (arpeggio(["C5", "G5", "C6"], 0.06, "square", 0.35), 1, 0.25))
    fx["UI/WheelSpin"] = seq(*[tone(2200 - 60 * k, 0.03, "square", 0.3, cutoff=4000) + silence(0.04 + 0.004 * k)
                               for k in range(14)])
    fx["UI/WheelStop"] = mix((thump(200, 0.15), 0.8, 0), (tone(1500, 0.2, "sine", 0.4), 1, 0.02))
    fx["UI/Victory"] = mix((arpeggio(["C5", "E5", "G5"], 0.12, "square", 0.4, hold=0.2), 1, 0),
                           (tone(note("C6"), 0.9, "square", 0.35, cutoff=3500), 1, 0.36),
                           (tone(note("G4"), 0.9, "saw", 0.25, cutoff=1500), 1, 0.36),
                           (tone(note("C3"), 1.2, "tri", 0.5), 1, 0.0))
    fx["UI/Defeat"] = mix((arpeggio(["G4", "F#4", "F4"], 0.3, "saw", 0.35, hold=0.4, cutoff=1400), 1, 0),
                          (tone(note("E4"), 1.3, "saw", 0.35, freq_end=note("C4"), cutoff=1100), 1, 0.9),
                          (tone(note("C2"), 2.0, "tri", 0.5), 1, 0.0))
    return fx


def arpeggio_part(notes, step, start):
    return (arpeggio(notes, step, "square", 0.35), 1.0, start)


# ---- music ---------------------------------------------------------------------------------------

def render_loop(bpm, bars, chords, lead, bass_kind, lead_kind, drums, seed, swing=0.0):
    """A loop of `bars` bars of 4 beats: a bass on each beat's root, an arpeggio of the chord in
    eighths, an optional lead line (one note name or None per eighth) and a drum pattern."""
    beat = 60.0 / bpm
    length = bars * 4 * beat
    n = n_samples(length)
    out = [0.0] * n

    def add(sig, start, gain):
        o = int(start * RATE)
        for i, x in enumerate(sig):
            j = (o + i) % n  # tails wrap round, so the loop joins without a seam
            out[j] += x * gain

    for bar in range(bars):
        chord = chords[bar % len(chords)]
        root = note(chord[0])
        for b in range(4):
            t = (bar * 4 + b) * beat
            add(tone(root / 2, beat * 0.9, bass_kind, 1.0, beat * 0.8, cutoff=600), t, 0.35)
            for e in range(2):
                tt = t + e * beat / 2 + (swing * beat / 2 if e else 0)
                pitch = note(chord[(b * 2 + e) % len(chord)]) * 2
                add(tone(pitch, beat * 0.45, "tri", 1.0, beat * 0.4, cutoff=2500), tt, 0.12)
            if "k" in drums[b % len(drums)]:
                add(thump(110, 0.18), t, 0.5)
            if "s" in drums[b % len(drums)]:
                add(crack(0.12, seed + bar * 4 + b, 3000), t, 0.22)
            if "h" in drums[b % len(drums)]:
                add(highpass(crack(0.04, seed + 100 + bar * 4 + b, 9000), 4000), t + beat / 2, 0.12)
    if lead:
        step = beat / 2
        for i, name in enumerate(lead):
            if name:
                add(tone(note(name), step * 1.8, lead_kind, 1.0, step * 1.6, cutoff=3000), i * step, 0.16)
    return out


def music():
    m = {}
    m["Music/Menu"] = render_loop(
        84, 8, [["C4", "E4", "G4", "B4"], ["A3", "C4", "E4", "G4"], ["F3", "A3", "C4", "E4"], ["G3", "B3", "D4", "F4"]],
        ["E5", None, "G5", None, "B5", None, "A5", None, "G5", None, None, None, "E5", None, None, None,
         "C5", None, "E5", None, "A5", None, "G5", None, "E5", None, None, None, None, None, None, None,
         "A4", None, "C5", None, "F5", None, "E5", None, "C5", None, None, None, "A4", None, None, None,
         "B4", None, "D5", None, "G5", None, "F5", None, "D5", None, None, None, None, None, None, None],
        "sine", "tri", ["k", "", "h", ""], 500)
    m["Music/Battle1"] = render_loop(
        132, 8, [["A3", "C4", "E4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]],
        ["A4", "A4", "C5", "E5", "D5", "C5", "B4", "G4"] * 2 + ["F4", "A4", "C5", "F5", "E5", "D5", "B4", "G4"] * 2,
        "saw", "square", ["kh", "sh", "kh", "sh"], 600)
    m["Music/Battle2"] = render_loop(
        140, 8, [["D4", "F4", "A4"], ["Bb3", "D4", "F4"], ["C4", "E4", "G4"], ["A3", "C#4", "E4"]],
        ["D5", None, "F5", "A5", "G5", "F5", "E5", None, "D5", None, "Bb4", "D5", "F5", None, "E5", "D5",
         "C5", None, "E5", "G5", "F5", "E5", "D5", None, "C#5", None, "E5", None, "A5", None, None, None],
        "square", "saw", ["kh", "sh", "kkh", "sh"], 700)
    m["Music/Battle3"] = render_loop(
        150, 8, [["E3", "G3", "B3"], ["C4", "E4", "G4"], ["D4", "F#4", "A4"], ["B3", "D#4", "F#4"]],
        ["E5", "B4", "E5", "G5", "F#5", "E5", "D#5", "B4"] * 2 + ["G5", "F#5", "E5", "D5", "C5", "B4", "A4", "B4"] * 2,
        "saw", "square", ["kh", "skh", "kh", "sh"], 800)
    return m


# ---- output --------------------------------------------------------------------------------------

def write_ogg(name, sig, quality):
    target = os.path.join(ROOT, name + ".ogg")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    frames = b"".join(struct.pack("<h", int(max(-1.0, min(1.0, x)) * 32767)) for x in sig)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "s.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
        out = os.path.join(tmp, "s.ogg")
        # A fixed serial number keeps the output the same from run to run.
        subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", "1", "-o", out, wav], check=True)
        data = open(out, "rb").read()
    if not os.path.exists(target) or open(target, "rb").read() != data:
        with open(target, "wb") as f:
            f.write(data)
        return True
    return False


def main():
    only = set(sys.argv[1:])
    changed = 0
    for name, sig in effects().items():
        if not only or name in only:
            changed += write_ogg(name, normalise(sig, 0.8), 2)
    for name, sig in music().items():
        if not only or name in only:
            changed += write_ogg(name, normalise(sig, 0.7), 0)
    total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(ROOT) for f in fs)
    print("generate_audio: %d files written, %d KB in %s" % (changed, total // 1024, os.path.normpath(ROOT)))


if __name__ == "__main__":
    main()
