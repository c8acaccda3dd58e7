#!/usr/bin/env python3
"""Contrast, level and chroma statistics of y4m clips (8-bit 4:2:0).

Usage: contrast_metrics.py NAME=CLIP.y4m ...

Per clip, over the luma of all frames: the mean level, the standard deviation
(contrast), the 5th and 95th percentiles and the share of the video levels
20..235 that they span; the chroma's mean distance from 128 (saturation); and
the flicker, the mean absolute change of a frame's mean level from the frame
before.
"""
import math
import sys


def frames(path):
    with open(path, "rb") as f:
        header = f.readline().split()
        width = int(next(t for t in header if t.startswith(b"W"))[1:])
        height = int(next(t for t in header if t.startswith(b"H"))[1:])
        size = width * height * 3 // 2
        while True:
            if not f.readline():
                return
            data = f.read(size)
            if len(data) < size:
                return
            yield data[: width * height], data[width * height :]


def histogram(data):
    return [data.count(bytes([v])) for v in range(256)]


def percentile(hist, total, share):
    run = 0
    for v, n in enumerate(hist):
        run += n
        if run >= share * total:
            return v
    return 255


def main():
    print(f"{'clip':<28} {'mean Y':>7} {'sd Y':>6} {'p5':>4} {'p95':>4} {'span':>6} {'chroma':>7} {'flicker':>8}")
    for arg in sys.argv[1:]:
        name, path = arg.split("=", 1)
        luma = [0] * 256
        chroma_distance = chroma_count = 0
        means = []
        for y, uv in frames(path):
            h = histogram(y)
            luma = [a + b for a, b in zip(luma, h)]
            means.append(sum(v * n for v, n in enumerate(h)) / len(y))
            c = histogram(uv)
            chroma_distance += sum(abs(v - 128) * n for v, n in enumerate(c))
            chroma_count += len(uv)
        total = sum(luma)
        mean = sum(v * n for v, n in enumerate(luma)) / total
        sd = math.sqrt(sum((v - mean) ** 2 * n for v, n in enumerate(luma)) / total)
        p5, p95 = percentile(luma, total, 0.05), percentile(luma, total, 0.95)
        flicker = sum(abs(b - a) for a, b in zip(means, means[1:])) / max(1, len(means) - 1)
        print(f"{name:<28} {mean:7.2f} {sd:6.2f} {p5:4d} {p95:4d} {(p95 - p5) / 215:6.2f} "
              f"{chroma_distance / chroma_count:7.2f} {flicker:8.3f}")


if __name__ == "__main__":
    main()
