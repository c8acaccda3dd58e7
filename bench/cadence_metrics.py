#!/usr/bin/env python3
"""Compares the frames of a pull-down run with the film frames it was made from.

Usage: cadence_metrics.py FILM_MD5 OUT_MD5 FIELDS CUT_FROM CUT_TO MODE
FILM_MD5, OUT_MD5: one frame md5 a line (ffmpeg's framemd5 hashes); FIELDS:
the film frames' field counts in turn, e.g. 23 for 3:2; interlaced frames
CUT_FROM..CUT_TO (-1 -1: none) were cut out of the telecined stream. MODE
"fields": one output per field (pixmill-run); "frames": one output per film
frame (fieldmatch+decimate). Prints one line of key=value figures."""
import sys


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


def main():
    film_md5, out_md5, pattern, cut_from, cut_to, mode = sys.argv[1:7]
    film = [line.strip() for line in open(film_md5)]
    index = {}
    for k, h in enumerate(film):
        index.setdefault(h, k)
    shown = [index.get(line.strip(), -1) for line in open(out_md5)]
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
        runs = []  # [first, last) entries of successive exact outputs
        for e, k in enumerate(shown):
            if k < 0:
                continue
            if not runs or shown[e - 1] < 0:
                runs.append([e, e])
            runs[-1][1] = e + 1
        first = runs[0][0] if runs else len(shown)
        tail = shown[first:]
        in_order = all(0 <= b - a <= 1 for r in runs for a, b in zip(shown[r[0] : r[1] - 1], shown[r[0] + 1 : r[1]]))
        # A rebuilt frame shows the film frame of the field of age 2.
        lag2 = sum(1 for e, k in enumerate(shown) if k >= 0 and e >= 2 and fields[e - 2] == k)
        gaps = [b[0] - a[1] for a, b in zip(runs, runs[1:])]
        figures.update(lock_after_fields=first, locked_runs=len(runs),
                       share_from_lock=f"{sum(1 for k in tail if k >= 0) / max(len(tail), 1):.3f}",
                       in_order=in_order, lag2=f"{lag2}/{len(exact)}",
                       relock_fields=",".join(map(str, gaps)) or "-")
    print(" ".join(f"{k}={v}" for k, v in figures.items()))


main()
