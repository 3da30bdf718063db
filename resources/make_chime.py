#!/usr/bin/env python3
"""Writes chime.wav, the program's own signal sound, played where the
desktop's sound theme has no bell: two bell-like tones, a major third apart,
each with a soft attack and a decay, 0.9 s in all, 16-bit mono.

The result is kept in the tree next to this script, so a build needs no
Python. Run it again only to change the sound:

    python3 resources/make_chime.py [OUTPUT]
"""

import math
import struct
import sys
import wave
from pathlib import Path

RATE = 22050
LENGTH_S = 0.9
# (start in seconds, fundamental in Hz): E6 then C6, a falling "ding-dong"
# that carries over classroom noise without being shrill.
TONES = [(0.0, 1318.5), (0.22, 1046.5)]
# Partials of a small bell: frequency ratio, relative level, decay rate (1/s).
PARTIALS = [(1.0, 1.0, 6.0), (2.0, 0.35, 9.0), (3.0, 0.12, 14.0), (4.2, 0.05, 20.0)]
ATTACK_S = 0.004  # fast enough to sound struck, slow enough not to click
PEAK = 0.7        # of full scale: loud, with room for the two tones overlapping


def sample(t):
    value = 0.0
    for start, fundamental in TONES:
        local = t - start
        if local < 0:
            continue
        attack = min(1.0, local / ATTACK_S)
        for ratio, level, decay in PARTIALS:
            value += (attack * level * math.exp(-decay * local)
                      * math.sin(2 * math.pi * fundamental * ratio * local))
    return value


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("chime.wav")
    count = int(RATE * LENGTH_S)
    raw = [sample(i / RATE) for i in range(count)]
    # The last 50 ms fade to silence, so the sound ends without a click.
    fade = int(RATE * 0.05)
    for i in range(fade):
        raw[count - fade + i] *= 1.0 - (i + 1) / fade
    scale = PEAK / max(abs(v) for v in raw)
    frames = b"".join(struct.pack("<h", round(v * scale * 32767)) for v in raw)
    with wave.open(str(out), "wb") as wav:
        wav.setnchannels(1)
        wav.setsampwidth(2)
        wav.setframerate(RATE)
        wav.writeframes(frames)


if __name__ == "__main__":
    main()
