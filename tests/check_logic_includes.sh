#!/usr/bin/env bash
# The logic includes only src/platform/*.h and the standard library: no SDL, termios, file
# descriptors or std::filesystem, and none of the platform's modules (its backends, the steering
# output's places, the web view's server). The seed's folders see neither the additions of
# src/features nor the top above them, and the additions do not see the top.
set -u
src=$1
seed=("$src/core" "$src/gps" "$src/chart" "$src/route" "$src/track" "$src/settings")
logic=("${seed[@]}" "$src/features" "$src/top")
leaks=$(grep -rnE '#include *[<"](SDL|termios|sys/|unistd|fcntl|filesystem|fstream|iconv|png|ft2build|poll)' "${logic[@]}")
leaks+=$'\n'$(grep -rnE '#include *"[^"]*platform/(common|screen|drives|receiver|headless|desktop|output|web|net|geodesy)/' "${logic[@]}")
if [ -n "${leaks//$'\n'/}" ]; then
  echo "logic includes a host or backend header:"
  echo "$leaks"
  exit 1
fi
upward=$(grep -rnE '#include *"([^"]*/)?(features|top)/' "${seed[@]}")
upward+=$'\n'$(grep -rnE '#include *"([^"]*/)?top/' "$src/features")
if [ -n "${upward//$'\n'/}" ]; then
  echo "a seed folder includes an addition or the top, or an addition includes the top:"
  echo "$upward"
  exit 1
fi
echo "logic uses the platform layer only; the seed sees no addition and no addition the top"
