#!/usr/bin/env bash
# The gate of source lengths (tools/check-sizes.sh) on small trees of its own: each case
# writes one file and says whether the gate passes it and, when not, what it must name.
#   bash tests/check_sizes_test.sh <repository root>
set -uo pipefail
root=${1:?usage: check_sizes_test.sh <repository root>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Lines of plain statements, for a body of `count` lines.
statements() {
  local count=$1 i
  for ((i = 0; i < count; i++)); do echo "  x += $i;"; done
}

# A function whose head, body and closing brace take `total` lines in all.
function_of() {
  local name=$1 total=$2
  echo "int $name(int x) {"
  statements $((total - 2))
  echo "}"
}

# check <case> <file name> <expected: pass or the text the report must hold>; the file's
# text on stdin. Each case runs at the end of a pipe, in a subshell: its failure is written
# down in a file.
failed=$scratch/failed
check() {
  local name=$1 file=$2 expected=$3
  local tree=$scratch/$name
  mkdir -p "$tree"
  cat >"$tree/$file"
  local output status
  output=$(cd "$root" && bash tools/check-sizes.sh "$tree" 2>&1)
  status=$?
  if [[ $expected == pass ]]; then
    if ((status != 0)); then
      echo "FAIL $name: the gate refused it: $output" | tee -a "$failed"
    fi
  elif ((status == 0)) || [[ $output != *"$expected"* ]]; then
    echo "FAIL $name: expected a refusal naming '$expected', got ($status): $output" |
      tee -a "$failed"
  fi
}

function_of Fits 80 | check function_of_80_lines a.cpp pass
function_of TooLong 81 | check function_of_81_lines a.cpp "TooLong is 81 lines"
# A head over several lines counts from its first line.
{
  echo "int Spread(int x,"
  echo "           int y) {"
  statements 78
  echo "}"
} | check head_over_two_lines a.cpp "Spread is 81 lines"
# Braces in strings, characters and comments open nothing.
{
  echo "int Quoted(int x) {"
  echo '  const char* text = "}}}";'
  echo "  char c = '}';  // }"
  echo "  /* } */"
  statements 76
  echo "}"
} | check braces_in_literals a.cpp "Quoted is 81 lines"
# A lambda or a block inside a function belongs to the function.
{
  echo "int Outer(int x) {"
  echo "  auto f = [](int y) {"
  statements 40
  echo "  };"
  echo "  if (x) {"
  statements 35
  echo "  }"
  echo "}"
} | check nested_blocks a.cpp "Outer is 81 lines"
# A table is no function: an initialiser, a namespace, a class and an enum.
{
  echo "namespace {"
  echo "struct Row { int a; };"
  echo "const Row kTable[] = {"
  for ((i = 0; i < 90; i++)); do echo "    {$i},"; done
  echo "};"
  echo "enum class Kind : int {"
  for ((i = 0; i < 90; i++)); do echo "  kKind$i,"; done
  echo "};"
  echo "}  // namespace"
} | check tables_and_types a.cpp pass
# Members of a class count one by one.
{
  echo "class Holder {"
  echo " public:"
  function_of First 60 | sed 's/^/  /'
  function_of Second 60 | sed 's/^/  /'
  echo "};"
} | check members_one_by_one a.h pass
# A default argument is no initialiser.
{
  echo "int Defaulted(int x = 3) {"
  statements 79
  echo "}"
} | check default_argument a.cpp "Defaulted is 81 lines"
statements 500 | check file_of_500_lines a.cpp pass
statements 501 | check file_of_501_lines a.cpp "a.cpp: 501 lines"

if [[ -s $failed ]]; then
  echo "$(grep -c '^FAIL' "$failed") case(s) failed"
  exit 1
fi
echo "every case held"
