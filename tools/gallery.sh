#!/bin/bash
# Pictures of every kind of data file in the three views, for a person to look at after a
# drawing change: the real main window under Xvfb opens each file as File > Open does and
# writes <folder>_<file>_flat.png (Lambert chart of China at national scale), _world.png
# (world chart), _box.png, _box_turned.png (the box turned back, its south toward the eye),
# _globe.png, _page.png (the exported page), _imagery.png (the flat chart over Blue Marble),
# _batch.png (the flat chart as batch mode writes it, titled) and _globe_data.png (the whole
# globe turned to face what the file draws), plus basemap_*.png (basemap_box_terrain.png: Blue Marble draped over the
# terrain in the turned box).
#
#   tools/gallery.sh [-o OUT_DIR] [-b BUILD_DIR] [-t] [FILE_OR_FOLDER...]
#
# With -t the files are opened together, as layers of one chart (together_<first>_*.png).
# Folders are walked for their files. With no paths: the shipped samples and the test
# fixtures of the tree, and the GRIB examples of python-grib-doc when installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=gallery
build="$here/build"
together=()
while getopts "o:b:t" opt; do
  case $opt in
    o) out=$OPTARG ;;
    b) build=$OPTARG ;;
    t) together=(--together) ;;
    *) echo "usage: $0 [-o out_dir] [-b build_dir] [-t] [file_or_folder...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

paths=("$@")
if [ ${#paths[@]} -eq 0 ]; then
  paths=("$here/resources/samples" "$here/tests/data/fixtures" "$here/tests/dialogs/fixtures")
  grib=/usr/share/doc/python-grib-doc/examples
  for f in regular_latlon_surface.grib2 gfs.t12z.pgrbf120.2p5deg.grib2 gfs.grb; do
    [ -f "$grib/$f" ] && paths+=("$grib/$f")
  done
fi

files=()
for p in "${paths[@]}"; do
  if [ -d "$p" ]; then
    while IFS= read -r f; do files+=("$f"); done < <(find "$p" -type f ! -name '*.md' ! -name 'README*' \
      ! -name '.*' | sort)
  else
    files+=("$p")
  fi
done

mkdir -p "$out"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" xvfb-run -a -s "-screen 0 1280x1024x24" "$build/bin/talvix_gallery" "$out" ${together[@]+"${together[@]}"} "${files[@]}"
echo "pictures in $out"
