#!/usr/bin/env python3
"""Compares the frames of a pull-down run with the film frames it was made from.

Usage: cadence_metrics.py FILM_Y4M OUT_Y4M FIELDS CUT_FROM CUT_TO MODE
FILM_Y4M, OUT_Y4M: 4:2:0 y4m streams; FIELDS: the film frames' field counts in
turn, e.g. 23 for 3:2; interlaced frames CUT_FROM..CUT_TO (-1 -1: none) were
cut out of the telecined stream. MODE "frames": one output per film frame
(fieldmatch+decimate); "fields": one output per field (pixmill-run), where a
locked cadence shows some film frames exactly and frame-rate conversion makes
the outputs between them. Prints one line of key=value figures.

In "fields" mode two exact outputs ("anchors") are regular when they are as
many outputs apart as the cadence's cycle and as many film frames as its
groups (5 and 2 for 3:2). An output between regular anchors is a made frame at
film time t = k0 + (e - e0) * groups / cycle; it is scored by its luma PSNR
against the cross-fade of film frames floor(t) and floor(t) + 1 at t's
fraction (a reference interpolation) and against the nearer of the two (what a
repeat would show), and its position is checked: the time in steps of
1 / cycle between the two anchors whose cross-fade it matches best. Other
gaps between anchors are listed as outputs/film frames (an output repeating
the previous one is counted apart, from the first anchor on)."""
import hashlib
import math
import sys

import numpy as np


def y4m_frames(path):
    """Yields (md5 of the frame's bytes, luma plane) per frame."""
    with open(path, "rb") as f:
        header = f.readline().split()
        width = int(next(t[1:] for t in header if t.startswith(b"W")))
        height = int(next(t[1:] for t in header if t.startswith(b"H")))
        size = width * height + 2 * ((width + 1) // 2) * ((height + 1) // 2)
        while f.readline().startswith(b"FRAME"):
            data = f.read(size)
            if len(data) < size:
                return
            luma = np.frombuffer(data, np.uint8, width * height).reshape(height, width)
            yield hashlib.md5(data).hexdigest(), luma


def psnr(a, b):
    mse = float(np.mean((a.astype(np.float32) - b) ** 2))
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def blend(film, t):
    k = int(np.floor(t + 1e-9))
    w = t - k
    if w < 1e-6:
        return film[k].astype(np.float32)
    return (1 - w) * film[k].astype(np.float32) + w * film[k + 1].astype(np.float32)


def film_of_fields(film_count, pattern, cut_from, cut_to):
    fields = []
    for k in range(film_count):
        fields += [k] * int(pattern[k % len(pattern)])
    fields = fields[: len(fields) // 2 * 2]
    kept = []
    for f in range(0, len(fields), 2):
        if not cut_from <= f // 2 <= cut_to:
            kept += fields[f : f + 2]
    return kept


def made_frame_scores(film, outs, shown, cycle, groups):
    """Scores the outputs between regular anchors; returns the figures."""
    anchors = [e for e, k in enumerate(shown) if k >= 0]
    to_blend, to_near, placed, made = [], [], 0, 0
    irregular = []
    for e0, e1 in zip(anchors, anchors[1:]):
        k0, k1 = shown[e0], shown[e1]
        if (e1 - e0, k1 - k0) != (cycle, groups):
            if (e1 - e0, k1 - k0) != (1, 0):  # repeats are counted apart
                irregular.append(f"{e1 - e0}/{k1 - k0}")
            continue
        candidates = [k0 + j * groups / cycle for j in range(cycle + 1)]
        refs = [blend(film, t) for t in candidates]
        for j in range(1, cycle):
            t = candidates[j]
            y = outs[e0 + j]
            made += 1
            to_blend.append(psnr(y, refs[j]))
            to_near.append(psnr(y, film[int(round(t))].astype(np.float32)))
            placed += int(np.argmax([psnr(y, r) for r in refs]) == j)
    figures = {"regular_cycles": len(to_blend) // max(cycle - 1, 1),
               "irregular_gaps": ",".join(irregular) or "-", "made": made}
    if made:
        figures.update(made_psnr_blend=f"{np.mean(to_blend):.2f}", made_psnr_blend_min=f"{np.min(to_blend):.2f}",
                       made_psnr_nearest=f"{np.mean(to_near):.2f}", made_at_expected_time=f"{placed}/{made}")
    return figures


def main():
    film_y4m, out_y4m, pattern, cut_from, cut_to, mode = sys.argv[1:7]
    film_md5, film = zip(*y4m_frames(film_y4m))
    index = {}
    for k, h in enumerate(film_md5):
        index.setdefault(h, k)
    out_md5, outs = zip(*y4m_frames(out_y4m))
    shown = [index.get(h, -1) for h in out_md5]
    fields = film_of_fields(len(film), pattern, int(cut_from), int(cut_to))
    in_stream = sorted(set(fields))
    exact = [k for k in shown if k >= 0]
    covered = len(set(exact) & set(in_stream))
    figures = {"outputs": len(shown), "exact": len(exact), "film_covered": f"{covered}/{len(in_stream)}"}
    if mode == "frames":
        repeated = sum(1 for a, b in zip(exact, exact[1:]) if a == b)
        backwards = sum(1 for a, b in zip(exact, exact[1:]) if b < a)
        figures.update(share=f"{len(exact) / len(shown):.3f}", repeated=repeated, backwards=backwards)
    else:
        first = next((e for e, k in enumerate(shown) if k >= 0), len(shown))
        repeats = sum(1 for a, b in zip(out_md5[first:], out_md5[first + 1 :]) if a == b)
        backwards = sum(1 for a, b in zip(exact, exact[1:]) if b < a)
        cycle, groups = sum(int(c) for c in pattern), len(pattern)
        common = math.gcd(cycle, groups)
        figures.update(lock_after_fields=first, backwards=backwards, repeats_from_lock=repeats)
        figures.update(made_frame_scores(film, outs, shown, cycle // common, groups // common))
    print(" ".join(f"{k}={v}" for k, v in figures.items()))


main()
