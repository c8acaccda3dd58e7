#!/usr/bin/env python3
"""Chroma statistics of processed y4m clips (8-bit 4:2:0) against their source.

Usage: colour_metrics.py SOURCE.y4m NAME=CLIP.y4m ...

Over the chroma samples whose source (U, V) lies at a radius of 10 to 60 from
(128, 128) (moderately saturated): the mean radius in the source and in the
clip, and the mean absolute hue change in degrees (unweighted, each sample
counts once). Grey samples are those with U = V = 128 in the source and all
four of their luma samples at most 150; the count of those whose U, V or luma
changed in the clip.
"""
import math
import sys

LOW, HIGH, GREY_LUMA = 10, 60, 150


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
            yield width, height, data


def frame_stats(width, height, src, out, totals):
    luma = width * height
    cw = width // 2
    chroma = luma // 4
    su, sv = src[luma:luma + chroma], src[luma + chroma:]
    ou, ov = out[luma:luma + chroma], out[luma + chroma:]
    for i in range(chroma):
        u, v = su[i] - 128, sv[i] - 128
        if u == 0 and v == 0:
            y0 = 2 * (i // cw) * width + 2 * (i % cw)
            quad = (y0, y0 + 1, y0 + width, y0 + width + 1)
            if max(src[k] for k in quad) <= GREY_LUMA:
                totals["grey"] += 1
                if ou[i] != 128 or ov[i] != 128 or any(src[k] != out[k] for k in quad):
                    totals["grey changed"] += 1
            continue
        r = math.hypot(u, v)
        if not LOW <= r <= HIGH:
            continue
        pu, pv = ou[i] - 128, ov[i] - 128
        totals["band"] += 1
        totals["source radius"] += r
        totals["radius"] += math.hypot(pu, pv)
        drift = math.degrees(math.atan2(pv, pu) - math.atan2(v, u))
        totals["hue"] += abs((drift + 180) % 360 - 180)


def main():
    source = sys.argv[1]
    print(f"{'clip':<24} {'band px':>9} {'src radius':>10} {'radius':>7} {'rise':>7} {'hue drift':>9} "
          f"{'grey px':>9} {'changed':>7}")
    for arg in sys.argv[2:]:
        name, path = arg.split("=", 1)
        totals = dict.fromkeys(("band", "source radius", "radius", "hue", "grey", "grey changed"), 0)
        for (w, h, src), (_, _, out) in zip(frames(source), frames(path)):
            frame_stats(w, h, src, out, totals)
        n = max(1, totals["band"])
        src_r, r = totals["source radius"] / n, totals["radius"] / n
        print(f"{name:<24} {totals['band']:9d} {src_r:10.3f} {r:7.3f} {100 * (r / src_r - 1):6.2f}% "
              f"{totals['hue'] / n:8.4f}° {totals['grey']:9d} {totals['grey changed']:7d}")


if __name__ == "__main__":
    main()
