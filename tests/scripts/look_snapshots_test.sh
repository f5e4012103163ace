#!/bin/sh
# look_snapshots_test.sh SOURCE_DIR BUILD_DIR WORK_DIR LANG LAYOUT_OVERLAPS LEGIBILITY_CHECK
# scripts/look-snapshots in LANG at scales 1, 2 and 3: the main screen, the Sunrise screen, the
# chart screen with a selection and the city list with a long name as the current city. In none
# of them may two texts, or a text and a picture it does not stand on, overprint
# (LAYOUT_OVERLAPS reads the layout written beside each picture), nor may a text of a pixel font
# be drawn off its face's grid or with glyph pixels of unequal sizes (LEGIBILITY_CHECK reads the
# layout and the glyph picture beside it).
source_dir=$1
work=$3
lang=$4
overlaps=$5
legibility=$6
export CORVANE_BUILD_DIR=$2
export CORVANE_SNAPSHOT_GLYPHS=1
rm -rf "$work" && mkdir -p "$work" || exit 1
fail() { echo "FAIL: $*"; exit 1; }

for scale in 1 2 3; do
  "$source_dir/scripts/look-snapshots" --lang "$lang" --scale "$scale" "$work/$scale" \
    >"$work/$scale.out" 2>&1 || { cat "$work/$scale.out"; fail "the pictures at scale $scale"; }
done
"$overlaps" "$work"/*/*.png.layout.json || fail "something overprints (pictures in $work)"
"$legibility" "$source_dir/resources/fonts/fontmap.txt" "$work" ||
  fail "glyph pixels off their grid or uneven (pictures in $work)"
echo "PASS"
