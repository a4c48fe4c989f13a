#!/usr/bin/python3
"""VTK's flying edges and marching cubes on the fields of isosurface_bench.cpp (the warm core
in a cold ramp, level 0.6) at 128^3 and 256^3. An argument N runs VTK on N threads; without
one, on as many as its SMP back end takes."""
import sys
import time

import numpy as np
import vtk
from vtk.util import numpy_support


def warm_core(n):
    i = np.arange(n, dtype=np.float32)
    x = ((i - 0.5 * (n - 1)) / n)[None, None, :]
    y = ((i - 0.55 * (n - 1)) / n)[None, :, None]
    z = ((i - 0.5 * (n - 1)) / n)[:, None, None]
    v = 0.15 + 0.3 * i[None, :, None] / (n - 1) + 0.55 * np.exp(-(x * x + y * y + z * z) / 0.02)
    return np.ascontiguousarray(np.broadcast_to(v, (n, n, n)), dtype=np.float32)


def fastest(algorithm, repeat):
    best = float("inf")
    for _ in range(repeat):
        algorithm.Modified()
        t = time.perf_counter()
        algorithm.Update()
        best = min(best, time.perf_counter() - t)
    return best * 1000


if len(sys.argv) > 1:
    vtk.vtkSMPTools.Initialize(int(sys.argv[1]))
smp = vtk.vtkSMPTools()
print(f"VTK {vtk.vtkVersion.GetVTKVersion()}, {smp.GetBackend()} on "
      f"{smp.GetEstimatedNumberOfThreads()} threads")
for n in (128, 256):
    image = vtk.vtkImageData()
    image.SetDimensions(n, n, n)
    image.GetPointData().SetScalars(numpy_support.numpy_to_vtk(warm_core(n).ravel(), deep=True))
    for name, kind, repeat in (("flying edges", vtk.vtkFlyingEdges3D, 20),
                               ("marching cubes", vtk.vtkMarchingCubes, 5)):
        algorithm = kind()
        algorithm.SetInputData(image)
        algorithm.SetValue(0, 0.6)
        algorithm.ComputeNormalsOn()
        algorithm.ComputeScalarsOff()
        ms = fastest(algorithm, repeat)
        print(f"{n}^3 {name}: {ms:.2f} ms, {algorithm.GetOutput().GetNumberOfPolys()} triangles")
