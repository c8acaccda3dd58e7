#!/usr/bin/env python3
"""Mosquito-noise metrics of 8-bit 4:2:0 y4m clips of one picture repeated.

Usage: mnr_metrics.py CLEAN.y4m COMPRESSED.y4m NAME=CLIP.y4m ...

Each clip's last frame is measured; the edges are those of the clean picture
(a step of more than 40 to a right or lower neighbour). For the compressed
clip and each processed one:
  PSNR      luma PSNR against the clean picture;
  ring      high-pass energy (pixel minus the mean of its 3 x 3 neighbours,
            squared, summed) over the pixels within 8 of an edge (not on
            one) whose 3 x 3 neighbourhood is flat (range at most 2) in the
            clean picture, as a share of the compressed clip's;
  far same  the share of pixels more than 16 (and more than 32) from any
            edge that are the compressed clip's bytes exactly.
"""
import math
import sys


def last_frame(path):
    with open(path, "rb") as f:
        header = f.readline().split()
        width = int(next(t for t in header if t.startswith(b"W"))[1:])
        height = int(next(t for t in header if t.startswith(b"H"))[1:])
        size = width * height * 3 // 2
        luma = None
        while f.readline():
            data = f.read(size)
            if len(data) < size:
                break
            luma = data[: width * height]
        return width, height, luma


def dilate(mask, width, height, radius):
    """Pixels within radius (Chebyshev) of a set pixel."""
    def rows(m, w, h):
        out = bytearray(w * h)
        for y in range(h):
            prefix = [0]
            for x in range(w):
                prefix.append(prefix[-1] + m[y * w + x])
            for x in range(w):
                lo, hi = max(0, x - radius), min(w, x + radius + 1)
                out[y * w + x] = prefix[hi] - prefix[lo] > 0
        return out

    def transpose(m, w, h):
        return bytearray(m[y * w + x] for x in range(w) for y in range(h))

    across = rows(mask, width, height)
    return transpose(rows(transpose(across, width, height), height, width), height, width)


def main():
    clean_path, compressed_path, *named = sys.argv[1:]
    width, height, clean = last_frame(clean_path)
    _, _, compressed = last_frame(compressed_path)
    edge = bytearray(width * height)
    flat = bytearray(width * height)
    for y in range(height):
        for x in range(width):
            i = y * width + x
            v = clean[i]
            if (x + 1 < width and abs(v - clean[i + 1]) > 40) or (y + 1 < height and abs(v - clean[i + width]) > 40):
                edge[i] = 1
            if 0 < x < width - 1 and 0 < y < height - 1:
                window = [clean[i + dy * width + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
                flat[i] = max(window) - min(window) <= 2
    near = dilate(edge, width, height, 8)
    ring_pixels = [i for i in range(width * height) if near[i] and not edge[i] and flat[i]]
    far16 = [i for i, n in enumerate(dilate(edge, width, height, 16)) if not n]
    far32 = [i for i, n in enumerate(dilate(edge, width, height, 32)) if not n]

    def psnr(luma):
        error = sum((a - b) ** 2 for a, b in zip(luma, clean)) / len(clean)
        return float("inf") if error == 0 else 10 * math.log10(255 * 255 / error)

    def ring(luma):
        total = 0
        for i in ring_pixels:
            s = sum(luma[i + dy * width + dx] for dy in (-1, 0, 1) for dx in (-1, 0, 1)) - luma[i]
            total += (luma[i] - s / 8) ** 2
        return total

    def same(luma, pixels):
        return sum(luma[i] == compressed[i] for i in pixels) / max(len(pixels), 1)

    base = ring(compressed)
    print(f"  {width}x{height}: {len(ring_pixels)} flat pixels near edges, {len(far16)} more than 16 from one,"
          f" {len(far32)} more than 32")
    print(f"  {'clip':28} {'PSNR':>7} {'ring':>6} {'far16 same':>11} {'far32 same':>11}")
    for name, luma in [("compressed", compressed)] + [
        (n, last_frame(p)[2]) for n, p in (item.rsplit("=", 1) for item in named)
    ]:
        print(f"  {name:28} {psnr(luma):7.2f} {ring(luma) / base:6.2f} {same(luma, far16):11.4f}"
              f" {same(luma, far32):11.4f}")


if __name__ == "__main__":
    main()
