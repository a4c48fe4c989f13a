#!/usr/bin/python3
"""netcdf_read_bench beside netCDF4-python reading the same variable, in turns.

Usage: netcdf_read_bench.py [path of netcdf_read_bench] [rounds]
The C++ benchmark writes /tmp/talvix_bench_levels37.nc (1440 x 721 x 37 floats) and times
the model read and the C library's nc_get_var_float; netCDF4-python reads the variable with
its default masking and without. Each round runs both; medians of the rounds are printed.
"""
import json
import os
import statistics
import subprocess
import sys
import time

import netCDF4

BENCH = sys.argv[1] if len(sys.argv) > 1 else "build/bin/netcdf_read_bench"
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
PATH = "/tmp/talvix_bench_levels37.nc"


def cpp_round():
    """Milliseconds (wall) of each C++ benchmark, one repetition of each."""
    out = subprocess.run([BENCH, "--benchmark_format=json",
                          "--benchmark_filter=BM_ModelWhole|BM_NcGetVarFloat"],
                         check=True, capture_output=True, text=True).stdout
    return {b["name"].split("/")[0]: b["real_time"] for b in json.loads(out)["benchmarks"]}


def python_read(mask):
    """Fastest of three reads of the variable with netCDF4-python, in ms."""
    best = None
    for _ in range(3):
        start = time.perf_counter()
        with netCDF4.Dataset(PATH) as ds:
            ds.set_auto_mask(mask)
            values = ds["T"][:]
        elapsed = (time.perf_counter() - start) * 1000
        del values
        best = elapsed if best is None else min(best, elapsed)
    return best


rows = {"BM_ModelWhole": [], "BM_NcGetVarFloat": [], "netCDF4 masked": [], "netCDF4 unmasked": []}
for _ in range(ROUNDS):
    for name, ms in cpp_round().items():
        rows[name].append(ms)
    rows["netCDF4 masked"].append(python_read(True))
    rows["netCDF4 unmasked"].append(python_read(False))

print(f"load average {os.getloadavg()[0]:.1f}, netCDF4-python {netCDF4.__version__}, "
      f"{ROUNDS} rounds, medians:")
medians = {name: statistics.median(values) for name, values in rows.items()}
for name, ms in medians.items():
    print(f"  {name:18s} {ms:7.1f} ms")
ours = medians["BM_ModelWhole"]
for peer in ("BM_NcGetVarFloat", "netCDF4 masked", "netCDF4 unmasked"):
    print(f"  model / {peer}: {ours / medians[peer]:.2f}")
