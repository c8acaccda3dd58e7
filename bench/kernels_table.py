#!/usr/bin/env python3
"""Prints one row per kernel of the table: its milliseconds per frame on one
thread and on all threads (from bench_kernels' JSON output; each kernel is
taken from the first job that launches it) and whether PoCL vectorised its
work-item loops (from the compiler remarks of a cold build), else the first
reason the vectoriser gave.

Usage: kernels_table.py TABLE ONE_THREAD.json ALL_THREADS.json REMARKS
TABLE: `bench_kernels --kernel-table` (id name, entry name per line).
REMARKS: what a cold run printed with POCL_VECTORIZER_REMARKS=1.
"""
import json
import re
import sys

# PoCL inlines kernel K into its work-group function before it vectorises the
# work-item loops there; the next kernel's own compile starts with something
# inlined (or not) into a function that is no work-group function.
WORK_GROUP = re.compile(r"^'_pocl_kernel_(\w+)' inlined into '_pocl_kernel_\1_workgroup'")
BODY = re.compile(r"inlined into '(?!_pocl_kernel_)[^']+'")


NOT_VECTORISED = re.compile(r"^loop not vectorized: (.*)|^the cost-model indicates that vectorization is (not beneficial)")


def vectorised_by_build(remarks):
    """[entry name, "yes" or "no: the first reason given"] per work-group function compiled, in order."""
    builds, current = [], None
    for remark in re.split(r"<unknown>:\d+:\d+: ", remarks):
        marker = WORK_GROUP.match(remark)
        refused = NOT_VECTORISED.match(remark)
        if marker:
            current = [marker.group(1), "no"]
            builds.append(current)
        elif current and BODY.search(remark):
            current = None
        elif current and remark.startswith("vectorized loop"):
            current[1] = "yes"
        elif current and refused and current[1] == "no":
            current[1] = "no: " + " ".join((refused.group(1) or refused.group(2)).split())
    return builds


def vectorised_per_kernel(table, builds):
    """id name -> the verdict of its last build. The rows of one entry name
    (one per program) take that name's builds in turn: each program is built
    once at start-up in table order, and PoCL may build each kernel again,
    specialised, at its first launch (the jobs launch them in table order)."""
    result = {}
    for entry in {entry for _, entry in table}:
        rows = [id_name for id_name, e in table if e == entry]
        verdicts = [verdict for name, verdict in builds if name == entry]
        for i, verdict in enumerate(verdicts):
            result[rows[i % len(rows)]] = verdict
    return result


def milliseconds(path, names):
    """id name -> milliseconds per frame in the first job that launches it
    (the best of the repetitions when there were several)."""
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    if any(run.get("aggregate_name") == "min" for run in runs):
        runs = [run for run in runs if run.get("aggregate_name") == "min"]
    result = {}
    for run in runs:
        for name in names:
            if name in run:
                result.setdefault(name, run[name])
    return result


def main(table_path, one_path, all_path, remarks_path):
    with open(table_path) as f:
        table = [tuple(line.split()) for line in f if line.strip()]
    with open(remarks_path, errors="replace") as f:
        vectorised = vectorised_per_kernel(table, vectorised_by_build(f.read()))
    names = [id_name for id_name, _ in table]
    one, every = milliseconds(one_path, names), milliseconds(all_path, names)
    print("ms per 1920x1080 frame")
    print(f"{'kernel':<48} {'1 thread':>8} {'all':>8}  vectorised")
    for id_name, _ in table:
        cell = lambda runs: f"{runs[id_name]:8.2f}" if id_name in runs else f"{'-':>8}"
        print(f"{id_name:<48} {cell(one)} {cell(every)}  {vectorised.get(id_name, '?')[:60]}")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
