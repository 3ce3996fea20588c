#!/usr/bin/env bash
# The quillon-page tool's command line: pages by kind, mappings, exit statuses.
#   quillon-page-test.sh PATH_TO_QUILLON_PAGE
set -uo pipefail
tool="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p plugin/markdown plugin/asciidoctor "docs dir"
printf 'M[__META__]C[__CSS_NAME__]B[__MARKDOWN_BODY__]' > plugin/markdown/loader.html
printf 'A[__CSS_NAME__|__ADOC_FILENAME__]' > plugin/asciidoctor/loader.html
printf '*a* \xc3\xa9\n' > "docs dir/note.md"
printf '= T\n' > "docs dir/guide.adoc"
printf '<p>x</p>' > "docs dir/page.html"
printf 'x' > "docs dir/image.png"
write_settings() {
  printf '[Extensions]\nHTML=html\nMarkdown=md\nAsciiDoc=adoc\n[Markdown]\nCSS=s.css\nUseSmartypants=%s\n[AsciiDoc]\nCSS=a.css\n' "$1" > "$2"
}
write_settings 0 good.ini
write_settings x broken.ini
write_settings 99999999999 range.ini

failures=0
# check NAME EXPECTED_STATUS EXPECTED_STDOUT STDERR_PATTERN -- ARGS...
check() {
  local name="$1" status="$2" expected="$3" pattern="$4"
  shift 5
  local out err got
  out="$("$tool" "$@" 2>"$work/stderr"; echo "#$?")"
  got="${out##*#}"
  out="${out%#*}"
  err="$(cat "$work/stderr")"
  if [ "$got" != "$status" ]; then
    echo "FAIL $name: status $got, expected $status (stderr: $err)"; failures=$((failures + 1)); return
  fi
  if [ "$expected" != "*" ] && [ "$out" != "$expected" ]; then
    echo "FAIL $name: stdout [$out], expected [$expected]"; failures=$((failures + 1)); return
  fi
  if [ -n "$pattern" ] && ! grep -q -- "$pattern" <<<"$out$err"; then
    echo "FAIL $name: output lacks [$pattern]"; failures=$((failures + 1)); return
  fi
  echo "ok   $name"
}

common=(--settings good.ini --plugin-folder plugin)
nl=$'\n'
check "markdown page" 0 "M[<meta charset='utf-8'>]C[s.css]B[<p><em>a</em> é</p>${nl}]" "" -- "${common[@]}" "docs dir/note.md"
check "asciidoc page" 0 "A[a.css|guide.adoc]" "" -- "${common[@]}" "docs dir/guide.adoc"
check "html prints nothing" 0 "" "" -- "${common[@]}" "docs dir/page.html"
check "no kind prints nothing" 0 "" "" -- "${common[@]}" "docs dir/image.png"
check "mappings" 0 "asciidoctor.quillon.example	$work/plugin/asciidoctor${nl}markdown.quillon.example	$work/plugin/markdown${nl}document.quillon.example	$work/docs dir${nl}" "" \
  -- --mappings "${common[@]}" "docs dir/note.md"
head -c 3000000 /dev/zero | tr '\0' 'x' > "docs dir/big.md"
pages_folder="$(dirname "$(mktemp -u)")/QuillonPages"
check "mappings of a page too large for text" 0 "asciidoctor.quillon.example	$work/plugin/asciidoctor${nl}markdown.quillon.example	$work/plugin/markdown${nl}document.quillon.example	$work/docs dir${nl}page.quillon.example	$pages_folder${nl}" "" \
  -- --mappings "${common[@]}" "docs dir/big.md"
check "options after the document" 0 "A[a.css|guide.adoc]" "" -- "docs dir/guide.adoc" --plugin-folder plugin/ --settings good.ini
check "unreadable UseSmartypants" 3 "" "UseSmartypants" -- --settings broken.ini --plugin-folder plugin "docs dir/note.md"
check "UseSmartypants out of range" 3 "" "UseSmartypants" -- --settings range.ini --plugin-folder plugin "docs dir/note.md"
check "AsciiDoc ignores UseSmartypants" 0 "A[a.css|guide.adoc]" "" -- --settings broken.ini --plugin-folder plugin "docs dir/guide.adoc"
check "help" 0 "*" "Usage: quillon-page" -- --help
check "no arguments" 2 "" "Usage: quillon-page" --
check "no document" 2 "" "" -- "${common[@]}"
check "two documents" 2 "" "" -- "${common[@]}" a.md b.md
check "unknown option" 2 "" "unknown option" -- "${common[@]}" --nonsense a.md
check "option without value" 2 "" "" -- "${common[@]}" --settings
check "missing settings file" 2 "" "settings" -- --settings none.ini --plugin-folder plugin "docs dir/note.md"

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
