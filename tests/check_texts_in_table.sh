#!/usr/bin/env bash
# Every text of the screens stands in the one table of texts (src/core/texts.def), Japanese and
# English side by side: a string of the logic that holds anything but ASCII is a text written
# past the table, and the English screens would show it as it is.
set -u
src=$1
strays=$(grep -rnP '^(?!\s*//).*"(?:[^"\\]|\\.)*[^\x00-\x7F](?:[^"\\]|\\.)*"' \
  "$src/core" "$src/gps" "$src/chart" "$src/route" "$src/track" "$src/settings" "$src/features" "$src/top" \
  --include='*.cpp' --include='*.h')
if [ -n "$strays" ]; then
  echo "texts of the screens outside src/core/texts.def:"
  echo "$strays"
  exit 1
fi
echo "every text of the logic beyond ASCII stands in the table"
