#!/usr/bin/env python3
"""The banded test picture for false-contour removal, and its measures.

Usage: fcr_metrics.py make OUT.y4m FRAMES
       fcr_metrics.py measure SOURCE.y4m NAME=CLIP.y4m ...

The picture (960x540, 8-bit 4:2:0, the same in every frame): slow float ramps
rising left to right in Y and U and falling in V, quantised to whole levels
in steps 1 level apart in the upper band and 2 levels apart in the middle
band, and below them a 50-level step edge (luma 80 | 130, chroma flat).
Measured away from the band borders, on every 10th frame: MSE of luma and
chroma against the float ramps, the mean shift of the luma against the source, the
step width (columns over which the row-averaged luma moves between 10 % and
90 % of each step of the source, plus one; 1 in the source), the mean length
of constant runs along the rows, and the largest luma change at the edge.
"""
import sys

W, H = 960, 540
BAND = 224          # luma rows of each banded band; the edge region follows
MARGIN = 24         # rows and columns left out beside the borders
EDGE_LO, EDGE_HI = 80, 130


def ramp(plane, x, width):
    t = (x + 0.5) / width
    return {"Y": 70 + 64 * t, "U": 100 + 32 * t, "V": 150 - 32 * t}[plane]


def quantise(value, step):
    return step * int(value / step + 0.5)


def band_step(row, height):
    return 1 if row < height * BAND // H else 2


def plane_bytes(plane, width, height):
    rows = []
    for r in range(height):
        if r < height * 2 * BAND // H:
            step = band_step(r, height)
            rows.append(bytes(quantise(ramp(plane, x, width), step) for x in range(width)))
        elif plane == "Y":
            rows.append(bytes(EDGE_LO if x < width // 2 else EDGE_HI for x in range(width)))
        else:
            rows.append(bytes([128]) * width)
    return b"".join(rows)


def make(path, count):
    frame = b"".join(plane_bytes(p, *s) for p, s in (("Y", (W, H)), ("U", (W // 2, H // 2)), ("V", (W // 2, H // 2))))
    with open(path, "wb") as f:
        f.write(f"YUV4MPEG2 W{W} H{H} F30:1 Ip A1:1 C420jpeg\n".encode())
        for _ in range(count):
            f.write(b"FRAME\n" + frame)


def frames(path):
    with open(path, "rb") as f:
        f.readline()
        size = W * H * 3 // 2
        while f.readline():
            data = f.read(size)
            if len(data) < size:
                return
            yield data


def planes(frame):
    c = W * H // 4
    return {"Y": (frame[:W * H], W, H), "U": (frame[W * H:W * H + c], W // 2, H // 2),
            "V": (frame[W * H + c:], W // 2, H // 2)}


def band_rows(height, band):
    top, bottom = band * height * BAND // H, (band + 1) * height * BAND // H
    m = MARGIN * height // H
    return range(top + m, bottom - m)


def step_widths(source, out, width, rows):
    """Step widths of one band: the row-averaged output over each source step."""
    n = len(rows)
    src = [source[rows[0] * width + x] for x in range(width)]
    mean = [sum(out[r * width + x] for r in rows) / n for x in range(width)]
    edges = [x for x in range(MARGIN, width - MARGIN) if src[x] != src[x - 1]]
    widths = []
    for prev, here, nxt in zip(edges, edges[1:], edges[2:]):
        lo, hi = src[here - 1], src[here]
        a, b = lo + 0.1 * (hi - lo), lo + 0.9 * (hi - lo)
        inside = sum(1 for x in range((prev + here) // 2, (here + nxt) // 2) if min(a, b) < mean[x] < max(a, b))
        widths.append(inside + 1)
    return widths


def run_lengths(out, width, rows):
    runs = count = 0
    for r in rows:
        row = out[r * width + MARGIN:(r + 1) * width - MARGIN]
        runs += 1 + sum(1 for p, q in zip(row, row[1:]) if p != q)
        count += len(row)
    return count / runs


def measure(source_path, path):
    source = planes(next(frames(source_path)))
    err = {"Y": [0.0, 0], "C": [0.0, 0]}
    shift = [0.0, 0]
    widths, runs, edge = [], [], 0
    for i, frame in enumerate(frames(path)):
        if i % 10:
            continue
        out = planes(frame)
        for p, (data, width, height) in out.items():
            e = err["Y" if p == "Y" else "C"]
            for band in (0, 1):
                rows = band_rows(height, band)
                for r in rows:
                    for x in range(MARGIN * width // W, width - MARGIN * width // W):
                        d = data[r * width + x] - ramp(p, x, width)
                        e[0] += d * d
                        e[1] += 1
                        if p == "Y":
                            shift[0] += data[r * width + x] - source["Y"][0][r * width + x]
                            shift[1] += 1
                if p == "Y":
                    widths += step_widths(source["Y"][0], data, width, rows)
                    runs.append(run_lengths(data, width, rows))
        y = out["Y"][0]
        for r in range(2 * BAND + MARGIN, H):
            for x in range(MARGIN, W - MARGIN):
                edge = max(edge, abs(y[r * W + x] - source["Y"][0][r * W + x]))
    return (err["Y"][0] / err["Y"][1], err["C"][0] / err["C"][1], shift[0] / shift[1],
            min(widths), sum(widths) / len(widths), sum(runs) / len(runs), edge)


def main():
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
        return
    source = sys.argv[2]
    print(f"{'clip':26} {'MSE Y':>7} {'MSE UV':>7} {'mean':>7} {'step min':>8} {'mean':>6} {'run':>6} {'edge':>5}")
    for arg in sys.argv[3:]:
        name, path = arg.split("=", 1)
        mse_y, mse_c, mean, wmin, wmean, run, edge = measure(source, path)
        print(f"{name:26} {mse_y:7.3f} {mse_c:7.3f} {mean:+7.3f} {wmin:8d} {wmean:6.1f} {run:6.1f} {edge:5d}")


if __name__ == "__main__":
    main()
