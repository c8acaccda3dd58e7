#!/usr/bin/env python3
"""Blockiness and luma PSNR of y4m clips (8-bit 4:2:0) against a reference.

Usage: deblock_metrics.py REFERENCE.y4m NAME=CLIP.y4m ...

Blockiness: the mean absolute step between neighbouring luma samples across
the 8-pixel grid (columns 8k - 1 | 8k and rows 8k - 1 | 8k) over the mean step
between all other neighbours, horizontal and vertical together; 1.0 is no
grid. PSNR: of the luma of all frames together against the reference's.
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
            line = f.readline()
            if not line:
                return
            data = f.read(size)
            if len(data) < size:
                return
            yield width, height, data[: width * height]


def steps(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def blockiness(path):
    grid = grid_n = other = other_n = 0
    for width, height, y in frames(path):
        for r in range(height):
            row = y[r * width:(r + 1) * width]
            g = steps(row[8::8], row[7::8])
            a = steps(row[1:], row[:-1])
            grid += g
            other += a - g
            grid_n += len(row[8::8])
            other_n += width - 1 - len(row[8::8])
        for r in range(1, height):
            above = y[(r - 1) * width:r * width]
            here = y[r * width:(r + 1) * width]
            s = steps(here, above)
            if r % 8 == 0:
                grid += s
                grid_n += width
            else:
                other += s
                other_n += width
    return (grid / grid_n) / (other / other_n)


def psnr(reference, path):
    error = count = 0
    for (_, _, a), (_, _, b) in zip(frames(reference), frames(path)):
        error += sum((x - y) * (x - y) for x, y in zip(a, b))
        count += len(a)
    return 10 * math.log10(255 * 255 * count / error) if error else float("inf")


def main():
    reference = sys.argv[1]
    print(f"{'clip':28} {'blockiness':>10} {'PSNR Y dB':>10}")
    for arg in sys.argv[2:]:
        name, path = arg.split("=", 1)
        print(f"{name:28} {blockiness(path):10.3f} {psnr(reference, path):10.2f}")


if __name__ == "__main__":
    main()
