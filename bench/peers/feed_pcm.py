#!/usr/bin/python3
"""Writes SECONDS of 16-bit stereo PCM at 44.1 kHz to PATH at the pace of playback: the chord
with a little noise that bench_spectrum analyses (C4, E4, G4; the right channel at 0.8).

  feed_pcm.py PATH SECONDS
"""
import array
import math
import sys
import time

RATE = 44100
CHUNK = RATE // 40


def main(path, seconds):
    # Made before the pacing starts, so the feeder takes little CPU while cava runs.
    frames = int(seconds * RATE)
    samples = array.array("h")
    noise = 1
    for i in range(frames):
        t = i / RATE
        chord = sum(0.25 * math.sin(2 * math.pi * f * t) for f in (261.63, 329.63, 392.0))
        noise = (noise * 1664525 + 1013904223) & 0xFFFFFFFF
        hiss = ((noise >> 8) / (1 << 24) - 0.5) * 0.02
        samples.append(int(max(-1.0, min(1.0, chord + hiss)) * 32767))
        samples.append(int(max(-1.0, min(1.0, 0.8 * chord - hiss)) * 32767))
    data = samples.tobytes()
    step = CHUNK * 4
    with open(path, "wb", buffering=0) as out:
        start = time.monotonic()
        for at in range(0, len(data), step):
            try:
                out.write(data[at:at + step])
            except BrokenPipeError:
                return
            ahead = (at + step) / (4 * RATE) - (time.monotonic() - start)
            if ahead > 0:
                time.sleep(ahead)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], float(sys.argv[2]))
