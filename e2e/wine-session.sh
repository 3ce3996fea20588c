# Sourced by the scripts that run Windows programs under Wine (64-bit
# loader): StartWineSession FOLDER [KEEP_PREFIX] creates a Wine prefix in
# FOLDER/prefix (or reuses it when KEEP_PREFIX is 1 and it exists), starts
# an Xvfb display of its own, and arranges for both to be stopped when the
# calling script exits. ToWindowsPath PATH prints PATH as Wine's Z: path.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

wine_session_xvfb=""
wine_session_folder=""
wine_session_keep=0

StopWineSession() {
  local status=$?
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$wine_session_xvfb" ]; then
    kill "$wine_session_xvfb" 2>/dev/null || true
    wait "$wine_session_xvfb" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ] && [ "$wine_session_keep" = 0 ] && [ -n "$wine_session_folder" ]; then
    rm -rf "$wine_session_folder"
  elif [ "$status" -ne 0 ] && [ -n "$wine_session_folder" ]; then
    echo "(the run's files are kept in $wine_session_folder)"
  fi
  return "$status"
}

ToWindowsPath() { printf 'Z:%s' "${1//\//\\}"; }

StartWineSession() {
  local folder=$1
  wine_session_keep=${2:-0}
  for tool in "$wine" "$wineserver" Xvfb; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAIL: $tool not found: run scripts/bootstrap.sh (packages wine64, xvfb)"
      return 1
    fi
  done
  mkdir -p "$folder"
  wine_session_folder=$(realpath "$folder")
  export WINEPREFIX="$wine_session_folder/prefix"
  export WINEDEBUG=-all
  # No Mono or Gecko install prompts while the prefix is created.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  trap StopWineSession EXIT

  # Xvfb picks a free display number and reports it.
  local display_file="$wine_session_folder/display"
  rm -f "$display_file"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$display_file" >/dev/null 2>&1 &
  wine_session_xvfb=$!
  for _ in $(seq 1 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
  done
  if [ ! -s "$display_file" ]; then
    echo "FAIL: Xvfb did not start"
    return 1
  fi
  export DISPLAY=":$(head -n1 "$display_file")"

  if [ "$wine_session_keep" = 1 ] && [ -f "$WINEPREFIX/system.reg" ]; then
    return 0
  fi
  # The first start of a prefix is slow.
  if ! timeout 300 "$wine" wineboot -i >"$wine_session_folder/wineboot.log" 2>&1; then
    echo "FAIL: wineboot could not create the prefix in $WINEPREFIX"
    cat "$wine_session_folder/wineboot.log"
    return 1
  fi
  "$wineserver" -w || true
}
