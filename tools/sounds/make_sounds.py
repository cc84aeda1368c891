#!/usr/bin/env python3
"""Writes the game's sound effects into data/Music/ as 16-bit mono WAV.

Every sound is synthesised here from sine partials with soft attacks and
exponential decays, so the files are ours and rebuild byte for byte:

    python3 tools/sounds/make_sounds.py            # into data/Music/
    python3 tools/sounds/make_sounds.py OUT_DIR
"""
import math
import os
import struct
import sys
import wave

RATE = 44100


def note(freq, start, length, gain=1.0, decay=8.0, attack=0.004, partials=((1, 1.0), (2, 0.25), (3, 0.08)),
         bend=0.0):
    """One soft mallet-like tone: (start sample, list of floats)."""
    n = int(length * RATE)
    out = []
    phase = [0.0] * len(partials)
    for i in range(n):
        t = i / RATE
        env = min(1.0, t / attack) * math.exp(-decay * t)
        f = freq * (1.0 + bend * t)
        s = 0.0
        for k, (mult, amp) in enumerate(partials):
            phase[k] += 2 * math.pi * f * mult / RATE
            s += amp * math.sin(phase[k])
        out.append(s * env * gain)
    return int(start * RATE), out


def render(notes, peak):
    length = max(start + len(samples) for start, samples in notes)
    mix = [0.0] * length
    for start, samples in notes:
        for i, s in enumerate(samples):
            mix[start + i] += s
    top = max(abs(s) for s in mix) or 1.0
    # A short fade at the end keeps the last sample from clicking.
    fade = int(0.005 * RATE)
    for i in range(fade):
        mix[length - 1 - i] *= i / fade
    return [s / top * peak for s in mix]


def arpeggio(freqs, gap, length, **kw):
    return [note(f, i * gap, length, **kw) for i, f in enumerate(freqs)]


C5, E5, G5, A5, C6, D6, E6, G6 = 523.25, 659.25, 783.99, 880.0, 1046.5, 1174.66, 1318.51, 1567.98

SOUNDS = {
    # A light click for any button.
    "button_tap": (render([note(1400, 0, 0.05, decay=70, partials=((1, 1.0), (2.7, 0.2)))], 0.35)),
    # A soft wooden blip for painting a cube; short, as it repeats along a swipe.
    "voxel_fill": (render([note(G5, 0, 0.09, decay=40, partials=((1, 1.0), (2, 0.15)), bend=0.4)], 0.3)),
    # A low, dull double bump: not this colour.
    "wrong_tap": (render([note(196, 0, 0.12, decay=30, partials=((1, 1.0), (1.5, 0.3))),
                          note(175, 0.09, 0.14, decay=28, partials=((1, 1.0), (1.5, 0.3)))], 0.35)),
    # A rising three-note chime when a colour is finished.
    "palette_complete": (render(arpeggio([C6, E6, G6], 0.07, 0.45, decay=7), 0.4)),
    # A warm major arpeggio that settles on a chord for a finished model.
    "model_complete": (render(arpeggio([C5, E5, G5, C6], 0.11, 0.9, decay=4) +
                              [note(f, 0.45, 1.1, gain=0.5, decay=3) for f in (C5, E5, G5, C6)], 0.45)),
    # Two bright pings, the classic coin.
    "coin_gain": (render([note(E6 * 1.5, 0, 0.12, decay=25, partials=((1, 1.0), (2, 0.1))),
                          note(E6 * 2, 0.06, 0.35, decay=10, partials=((1, 1.0), (2, 0.1)))], 0.35)),
    # A sparkling run up for a reward.
    "reward": (render(arpeggio([G5, C6, D6, E6, G6, C6 * 2], 0.05, 0.5, decay=8), 0.4)),
}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "Music")
    os.makedirs(out_dir, exist_ok=True)
    for name, samples in SOUNDS.items():
        path = os.path.join(out_dir, name + ".wav")
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))
        print(f"{path}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
