#!/bin/sh
# check_format_test.sh SOURCE_DIR WORK_DIR
# scripts/check-format in a repository of two files: a file edited out of shape after a clean
# check fails it, and keeps failing it until mended, although the check remembers the files it
# found formatted; and a check that cannot run clang-format fails rather than passing unchecked.
source_dir=$1
work=$2
rm -rf "$work" && mkdir -p "$work/scripts" || exit 1
cp "$source_dir/scripts/check-format" "$work/scripts/" && cp "$source_dir/.clang-format" "$work/" || exit 1
cd "$work" || exit 1
git init -q . && printf 'int a = 1;\n' >a.cpp && printf 'int b = 2;\n' >b.cpp && git add . || exit 1
fail() { echo "FAIL: $*"; exit 1; }

scripts/check-format || fail "formatted files failed the check"
printf 'int b  =  2;\n' >b.cpp
for run in first second; do
  output=$(scripts/check-format 2>&1) && fail "the $run check after an edit passed"
  echo "$output" | grep -qx "  b.cpp" || fail "the $run check does not name b.cpp: $output"
done
printf 'int b = 2;\n' >b.cpp
scripts/check-format || fail "the mended file failed the check"

printf 'int a = 3;\n' >a.cpp
mkdir bin && ln -s /bin/false bin/clang-format-14 || exit 1
PATH="$work/bin:$PATH" scripts/check-format >/dev/null 2>&1 && fail "passed without clang-format"
echo "PASS"
