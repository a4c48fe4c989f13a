// Builds the shipped tile pyramids "BlueMarble/<key>.bin" (Earth imagery
// from Debian's xplanet-images) and "GTOPO30/<key>.bin" (16' elevation from
// Debian's marble-qt-data), levels 0 to 2, into the resource directory.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <QCoreApplication>
#include <QImage>

#include "tilePyramid.h"

namespace {

// srtm is a directory whose two tile images gtopo30 names itself, while earth is a single picture
// file.
struct Options {
    std::string earth = "/usr/share/xplanet/images/earth.jpg";
    std::string srtm = "/usr/share/marble/data/maps/earth/srtm2/0/000000";
    std::string out = ".";
};

// Flags come in pairs with their value: a flag in last place fails, as does an unknown one, and a
// repeated flag keeps its last value. With no arguments the defaults stand.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        if (a == "--earth") o.earth = argv[++i];
        else if (a == "--srtm") o.srtm = argv[++i];
        else if (a == "--out") o.out = argv[++i];
        else return false;
    }
    return true;
}

// Creates one level only, so the parent must exist; a directory left by an earlier run counts as
// success through EEXIST.
bool makeDir(const std::string& dir) { return mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST; }

bool blueMarble(const Options& o) {
    QImage level(QString::fromStdString(o.earth));
    if (level.isNull()) {
        std::fprintf(stderr, "tileconvert: cannot read %s\n", o.earth.c_str());
        return false;
    }
    const std::string dir = o.out + "/BlueMarble";
    if (!makeDir(dir)) return false;
    level = level.convertToFormat(QImage::Format_RGB32);
    const int finest = tilepyramid::kLevels - 1;
    // finest is 2, so the picture has to be (2 << 2) * 256 = 2048 by 1024 pixels.
    const int w = (2 << finest) * tilepyramid::kTile, h = (1 << finest) * tilepyramid::kTile;
    if (level.size() != QSize(w, h))
        level = level.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (int L = finest; L >= 0; --L) {
        if (!tilepyramid::writeImageLevel(level, L, dir)) return false;
        // Halving after the write keeps the size in step with L, which writeImageLevel checks:
        // 2048, 1024, then 512 wide.
        if (L > 0) level = tilepyramid::halve(level);
    }
    return true;
}

bool gtopo30(const Options& o) {
    const tilepyramid::HeightGrid source = tilepyramid::readMarbleElevation(
        o.srtm + "/000000_000000.png", o.srtm + "/000000_000001.png");
    // The reader has already printed its message for an empty grid.
    if (source.metres.empty()) return false;
    const std::string dir = o.out + "/GTOPO30";
    if (!makeDir(dir)) return false;
    const int finest = tilepyramid::kLevels - 1;
    tilepyramid::HeightGrid level = tilepyramid::resample(
        source, (2 << finest) * tilepyramid::kTile, (1 << finest) * tilepyramid::kTile);
    for (int L = finest; L >= 0; --L) {
        if (!tilepyramid::writeHeightLevel(level, L, dir)) return false;
        if (L > 0) level = tilepyramid::halve(level);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: talvix_tileconvert [--earth JPG] [--srtm DIR] --out DIR\n");
        return 2;
    }
    // The || stops at the first failure, so no heights are attempted after a failed picture. Exit
    // status 1 means a failed build, 2 a wrong command line.
    if (!blueMarble(o) || !gtopo30(o)) return 1;
    std::printf("tile pyramids written to %s\n", o.out.c_str());
    return 0;
}
