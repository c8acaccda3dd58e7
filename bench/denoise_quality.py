#!/usr/bin/env python3
"""Luma quality of filtered clips against a clean, static one.

denoise_quality.py CLEAN.y4m NAME=CLIP.y4m ...  (the first NAME=CLIP is the
noisy input the others were made from). For each clip: the noise it holds
(root mean square of clip - clean over every pixel and frame), its mean
per-pixel temporal standard deviation over the frames, and its PSNR against
the clean clip. Then whether each filtered clip at least halves the noisy
clip's temporal deviation and gains at least 2 dB of PSNR.
"""
import math
import sys
from operator import add, mul, sub


def luma_frames(path):
    """The luma planes of an 8-bit 4:2:0 y4m file, as bytes."""
    with open(path, "rb") as f:
        data = f.read()
    end = data.index(b"\n")
    fields = data[:end].split()
    width = int(next(f[1:] for f in fields if f.startswith(b"W")))
    height = int(next(f[1:] for f in fields if f.startswith(b"H")))
    luma = width * height
    frames, at = [], end + 1
    while at < len(data):
        at = data.index(b"\n", at) + 1
        frames.append(data[at:at + luma])
        at += luma * 3 // 2
    return frames


def measure(clean, frames):
    pixels = len(clean[0])
    total = [0] * pixels
    squares = [0] * pixels
    error = 0
    for frame, reference in zip(frames, clean):
        total = list(map(add, total, frame))
        squares = list(map(add, squares, map(mul, frame, frame)))
        error += sum(d * d for d in map(sub, frame, reference))
    n = len(frames)
    deviation = sum(math.sqrt(max(s / n - (t / n) ** 2, 0.0)) for t, s in zip(total, squares)) / pixels
    mse = error / (pixels * n)
    psnr = 10 * math.log10(255 * 255 / mse) if mse else float("inf")
    return math.sqrt(mse), deviation, psnr


def main():
    clean = luma_frames(sys.argv[1])
    clips = [arg.split("=", 1) for arg in sys.argv[2:]]
    results = []
    print(f"{'clip':<28} {'noise rms':>10} {'temporal sd':>12} {'PSNR dB':>8}")
    for name, path in [("clean", sys.argv[1])] + clips:
        frames = luma_frames(path)
        if len(frames) != len(clean):
            sys.exit(f"{name}: {len(frames)} frames, the clean clip has {len(clean)}")
        rms, deviation, psnr = measure(clean, frames)
        results.append((name, deviation, psnr))
        print(f"{name:<28} {rms:>10.2f} {deviation:>12.2f} {psnr:>8.2f}")
    _, noisy_sd, noisy_psnr = results[1]
    for name, deviation, psnr in results[2:]:
        ok = deviation <= noisy_sd / 2 and psnr >= noisy_psnr + 2
        print(f"{name}: temporal sd x{deviation / noisy_sd:.2f}, PSNR {psnr - noisy_psnr:+.2f} dB: "
              f"{'meets' if ok else 'misses'} halved deviation and +2 dB")


if __name__ == "__main__":
    main()
