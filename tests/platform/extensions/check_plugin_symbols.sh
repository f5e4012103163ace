#!/bin/sh
# check_plugin_symbols.sh PLUGIN: a plug-in carries none of the platform's own code. It uses
# the copy the runner holds, so that the process has one of each singleton; weak definitions
# (templates and inline functions, which the dynamic linker merges with the runner's) are
# allowed. Prints the platform symbols the plug-in defines, and fails when there is one.
plugin=$1
[ -f "$plugin" ] || { echo "no plug-in at $plugin"; exit 1; }
found=$(nm -D -C --defined-only "$plugin" |
  awk '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' |
  grep -E '^corvane::(foundation|json|security|net|system|ui|widgets|render|extensions|intents)::')
if [ -n "$found" ]; then
  echo "$plugin defines platform code of its own:"
  echo "$found"
  exit 1
fi
echo "$plugin defines no platform code of its own"
