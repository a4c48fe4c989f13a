#pragma once
// A volume layer for the 3D dialogs, built without GL: data range 0..100, a synthetic
// histogram whose fullest bin is kPeakBin, and a transfer function of four opacity and four
// colour points over 20..80.
#include "util/mTransferFunction.h"
#include "volume/mGraphicLayerVolume.h"

class FixtureVolume : public mGraphicLayerVolume {
  public:
    static const int kPeakBin = 77;
    FixtureVolume() : mGraphicLayerVolume("") {
        dataMin = 0;
        dataMax = 100;
        for (int k = 0; k < 256; ++k) histogram[k] = float(10 + (k * 37) % 50);
        histogram[kPeakBin] = 400;
        histogramPeak = kPeakBin;
        mTransferFunction& tf = param.transferFunction;
        tf.opacityControlPoints = {{0, 0, 0.05f}, {0.3f, 0, 0.2f}, {0.6f, 0, 0.5f}, {1, 0, 0.9f}};
        tf.colorControlPoints = {
            {0, 0, 0.66f, 1, 1}, {0.3f, 0, 0.5f, 1, 1}, {0.6f, 0, 0.15f, 1, 1}, {1, 0, 0, 1, 1}};
        tf.dataMin = 20;
        tf.dataMax = 80;
        tf.opacityScale = 1;
        tf.id = 0;
        param.transferFunction.makeColorLookupTable(colorTable, 256);
    }
};
