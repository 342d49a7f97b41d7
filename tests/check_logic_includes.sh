#!/usr/bin/env bash
# The subsystems include only src/platform/*.h and the standard library: no SDL, termios, file
# descriptors or std::filesystem.
set -u
src=$1
leaks=$(grep -rnE '#include *[<"](SDL|termios|sys/|unistd|fcntl|filesystem|fstream|iconv|png|ft2build|poll)' \
  "$src/core" "$src/gps" "$src/chart" "$src/route" "$src/track" "$src/settings" "$src/features" "$src/top")
leaks+=$(grep -rnE '#include *"[^"]*platform/(common|screen|drives|receiver|headless|desktop)/' \
  "$src/core" "$src/gps" "$src/chart" "$src/route" "$src/track" "$src/settings" "$src/features" "$src/top")
if [ -n "$leaks" ]; then
  echo "logic includes a host or backend header:"
  echo "$leaks"
  exit 1
fi
echo "logic uses the platform layer only"
