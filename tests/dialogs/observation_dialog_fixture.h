#pragma once
// The surface and upper-air dialogs on the real samples, read in place: the type-1 surface
// file 15031214.000 (4693 stations) and the type-2 500 hPa file 19082108.000. The layers
// count their analyses and display updates and fail their analyses on request.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/micaps_station_files.h"
#include "dialogs/layers2d/stationOptionDialog.h"
#include "dialog_app.h"
#include "dialog_fixture.h"
#include "dialogs/dialogShell.h"
#include "layers/layer_fixture.h"
#include "layers/station/mGraphicLayerSurface.h"
#include "layers/station/mGraphicLayerUpperair.h"

inline std::string surface_sample() {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type1/15031214.000";
}
inline std::string upperair_sample() {
    return std::string(TALVIX_FIXTURE_DIR) + "/micaps/type2/19082108.000";
}

// The start-up defaults of the running program (app/appGlobals.cpp).
inline isoline_analysis_param startup_ia(double step) {
    isoline_analysis_param ia;
    ia.by_range = true;
    ia.shade = 0;
    ia.level_step = step;
    ia.spline_isolines = true;
    ia.spline_shading = true;
    return ia;
}

template <class Layer>
class CountingLayer : public Layer {
  public:
    using Layer::Layer;
    bool ComputeIsoline(int kind, obj_analysis_param oa, isoline_analysis_param ia) override {
        analysed.push_back(kind);
        last_oa = oa;
        last_ia = ia;
        return !fail && Layer::ComputeIsoline(kind, oa, ia);
    }
    void set_contour_param(int kind, const tagGraphicContourParam& p) override {
        ++sets;
        Layer::set_contour_param(kind, p);
    }
    std::vector<int> analysed;
    int sets = 0;
    bool fail = false;
    obj_analysis_param last_oa{};
    isoline_analysis_param last_ia;
};
typedef CountingLayer<mGraphicLayerSurface> CountingSurface;
typedef CountingLayer<mGraphicLayerUpperair> CountingUpperair;

// Runs act on the next modal dialog that comes up.
inline void when_modal(const std::function<void(QDialog*)>& act) {
    QTimer::singleShot(0, [act] {
        QDialog* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (modal) act(modal);
    });
}

class ObservationDialogFixture : public DialogFixture<> {
  protected:
    bool checked(const char* name) { return child<QAbstractButton>(name)->isChecked(); }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    void set_text(const char* name, const char* text) { child<QLineEdit>(name)->setText(text); }
    QString text(const char* name) { return child<QLineEdit>(name)->text(); }
    int combo(const char* name) { return child<QComboBox>(name)->currentIndex(); }
    void choose(const char* name, int index) { child<QComboBox>(name)->setCurrentIndex(index); }
};
