TransferFunction 2 White
OpacityMap 2
0.0 0.0
1.0 0.8
ColorMap 2 RGB
0.0 1.0 1.0 1.0
1.0 1.0 1.0 1.0
