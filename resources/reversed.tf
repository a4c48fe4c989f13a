TransferFunction 1 ReversedRainbow
OpacityMap 4
0.0 0.0
0.2 0.05
0.6 0.4
1.0 0.8
ColorMap 5 HSV
0.0  0.0    1.0 1.0
0.25 0.1667 1.0 1.0
0.5  0.3333 1.0 1.0
0.75 0.5    1.0 1.0
1.0  0.6667 1.0 1.0
