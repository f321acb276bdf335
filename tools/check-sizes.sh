#!/usr/bin/env bash
# Fails when a source file under src/ is longer than 500 lines, or a function in one is
# longer than 80 (from the first line of its head to its closing brace), so that no file
# or function grows past what a reader takes in. The layout table of the main window is
# a table, not a procedure: its function is left out by name.
#   bash tools/check-sizes.sh [folder...]    (default: src)
set -euo pipefail
cd "$(dirname "$0")/.."

readonly max_file_lines=500
readonly max_function_lines=80
# file:function pairs exempt from the function limit.
readonly exempt="src/window/layout.cpp:BuildMainWindowLayout"

folders=("$@")
[[ ${#folders[@]} -gt 0 ]] || folders=(src)

mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
failed=0
for file in "${files[@]}"; do
  lines=$(wc -l <"$file")
  if ((lines > max_file_lines)); then
    echo "$file: $lines lines (at most $max_file_lines)"
    failed=1
  fi
done

# The functions: a brace at a depth where no function is open, after a head holding a
# parenthesis, with no "=" outside its parentheses (an initialiser), and not opening a
# namespace, class, struct, union or enum. Comments, strings and character literals are taken out first, so that
# their braces do not count; preprocessor lines do not count either.
long=$(awk -v limit="$max_function_lines" -v exempt="$exempt" '
  function report(name, first, last) {
    if (last - first + 1 <= limit) return
    if (index(" " exempt " ", " " FILENAME ":" name " ") > 0) return
    printf "%s:%d: %s is %d lines (at most %d)\n", FILENAME, first, name, last - first + 1, limit
  }
  FNR == 1 { depth = 0; inComment = 0; head = ""; headLine = 0; functionDepth = -1 }
  {
    line = $0
    code = ""
    # Comments, strings and characters out.
    for (i = 1; i <= length(line); i++) {
      c = substr(line, i, 1)
      two = substr(line, i, 2)
      if (inComment) {
        if (two == "*/") { inComment = 0; i++ }
        continue
      }
      if (two == "/*") { inComment = 1; i++; continue }
      if (two == "//") break
      if (c == "\"" || c == "\047") {
        quote = c
        for (i++; i <= length(line); i++) {
          d = substr(line, i, 1)
          if (d == "\\") { i++; continue }
          if (d == quote) break
        }
        code = code " "
        continue
      }
      code = code c
    }
    if (code ~ /^[ \t]*#/) next
    for (i = 1; i <= length(code); i++) {
      c = substr(code, i, 1)
      if (c == "{") {
        outside = head
        gsub(/operator[^A-Za-z0-9_ (]*/, "operator", outside)
        while (gsub(/\([^()]*\)/, "", outside) > 0) {}
        if (functionDepth < 0 && head ~ /\(/ && outside !~ /=/ &&
            outside !~ /(^|[^A-Za-z0-9_])(namespace|class|struct|union|enum)([^A-Za-z0-9_]|$)/) {
          functionDepth = depth
          name = head
          sub(/\(.*/, "", name)
          n = split(name, words, /[ \t*&]+/)
          functionName = words[n]
          functionLine = headLine
        }
        depth++
        head = ""
        headLine = 0
      } else if (c == "}") {
        depth--
        if (depth == functionDepth) {
          report(functionName, functionLine, FNR)
          functionDepth = -1
        }
        head = ""
        headLine = 0
      } else if (c == ";") {
        head = ""
        headLine = 0
      } else if (c !~ /[ \t]/ || head != "") {
        if (head == "" && headLine == 0) headLine = FNR
        head = head c
      }
    }
    if (head != "") head = head " "
  }
' "${files[@]}")
if [[ -n "$long" ]]; then
  echo "$long"
  failed=1
fi

if ((failed)); then
  echo "check-sizes: a file or a function above is too long; split it into its steps." >&2
  exit 1
fi
echo "check-sizes: ${#files[@]} files, none over $max_file_lines lines, no function over $max_function_lines"
