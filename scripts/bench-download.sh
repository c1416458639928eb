#!/usr/bin/env bash
# Download benchmark (not a test, not run in CI). Serves a generated file
# (200 MB unless BENCH_BYTES says otherwise) from the local update server on
# the loopback interface and measures, in the same run and against the same
# URL:
#   - the library: Update_DownloadV2 without the progress dialog, in a small
#     host (bench/bench_download_host.c) under Wine, from the export's return
#     to OnDownloadComplete, and the host's peak growth of private bytes;
#   - the library again with its progress dialog (on the harness's display);
#   - a plain WinINet read loop under Wine (bench/bench_wininet_loop.c),
#     whose reads are sized as the library's are (what has arrived);
#   - curl on Linux.
# Each is run BENCH_ROUNDS times (default 3); the medians are compared.
#   BUILD_DIR=... scripts/bench-download.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bytes=${BENCH_BYTES:-209715200}
rounds=${BENCH_ROUNDS:-3}
BUILD_DIR=$build "$root/scripts/build.sh" >/dev/null

harness=$build/bench-harness
trap '"$root/tests/harness/teardown.sh" "$harness"' EXIT
"$root/tests/harness/setup.sh" "$harness" "$root" "$build/bin" >/dev/null
# shellcheck disable=SC1091
. "$harness/env"

out=$harness/bench-out
mkdir -p "$out"
to_windows() { printf 'Z:%s' "${1//\//\\}"; }
object=/gen/$bytes
url=http://127.0.0.1:$VT_HTTP_PORT$object
field() { sed -n "s/.*\\b$1=\\([0-9]*\\).*/\\1/p" <<<"$2" | head -n1; }
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
mbps() { awk -v b="$bytes" -v ms="$1" 'BEGIN {printf "%.1f", b / 1048576 / (ms / 1000)}'; }

curl_ms=() loop_ms=() lib_ms=() call_ms=() growth=() dlg_ms=()
for round in $(seq "$rounds"); do
    seconds=$(curl -s -o "$out/curl.bin" -w '%{time_total}' "$url")
    [ "$(stat -c %s "$out/curl.bin")" = "$bytes" ] || { echo "curl got a short file" >&2; exit 1; }
    curl_ms+=("$(awk -v s="$seconds" 'BEGIN {printf "%d", s * 1000}')")
    rm -f "$out/curl.bin"

    line=$(wine "$build/bin/bench_wininet_loop.exe" 127.0.0.1 "$VT_HTTP_PORT" "$object" \
           "$(to_windows "$out/loop.bin")" </dev/null | tr -d '\r')
    [ "$(field bytes "$line")" = "$bytes" ] || { echo "WinINet loop: $line" >&2; exit 1; }
    loop_ms+=("$(field transfer_ms "$line")")
    rm -f "$out/loop.bin"

    rm -rf "$out/lib" && mkdir -p "$out/lib"
    line=$(wine "$build/bin/bench_download_host.exe" "$url" "$(to_windows "$out/lib")" </dev/null | tr -d '\r')
    [ "$(field bytes "$line")" = "$bytes" ] || { echo "library: $line" >&2; exit 1; }
    lib_ms+=("$(field transfer_ms "$line")")
    call_ms+=("$(field call_ms "$line")")
    growth+=("$(field growth "$line")")
    rm -rf "$out/lib"

    mkdir -p "$out/lib"
    line=$(wine "$build/bin/bench_download_host.exe" "$url" "$(to_windows "$out/lib")" progress </dev/null |
           tr -d '\r')
    [ "$(field bytes "$line")" = "$bytes" ] || { echo "library with its dialog: $line" >&2; exit 1; }
    dlg_ms+=("$(field transfer_ms "$line")")
    rm -rf "$out/lib"
    echo "round $round: curl ${curl_ms[-1]} ms, WinINet loop ${loop_ms[-1]} ms," \
         "library ${lib_ms[-1]} ms (+${call_ms[-1]} ms in the call), growth ${growth[-1]} bytes," \
         "library with its dialog ${dlg_ms[-1]} ms"
done

c=$(median "${curl_ms[@]}") l=$(median "${loop_ms[@]}") d=$(median "${lib_ms[@]}") p=$(median "${call_ms[@]}")
w=$(median "${dlg_ms[@]}")
g=$(printf '%s\n' "${growth[@]}" | sort -n | tail -n1)
echo
echo "file: $bytes bytes from $url, $rounds rounds, medians:"
echo "  curl (Linux)            $c ms  $(mbps "$c") MiB/s"
echo "  WinINet loop (Wine)     $l ms  $(mbps "$l") MiB/s"
echo "  Update_DownloadV2       $d ms  $(mbps "$d") MiB/s  (the call itself, which pauses first: $p ms)"
echo "  ... with its dialog     $w ms  $(mbps "$w") MiB/s"
awk -v d="$d" -v l="$l" -v c="$c" -v p="$p" -v w="$w" 'BEGIN {
    printf "  library / WinINet loop  %.2fx (goal: at least 0.9x); with the call'"'"'s pause %.2fx\n", l / d, l / (d + p)
    printf "  ... with its dialog     %.2fx (goal: at least 0.9x)\n", l / w
    printf "  library / curl          %.2fx; with the call'"'"'s pause %.2fx\n", c / d, c / (d + p)
}'
awk -v g="$g" 'BEGIN {printf "  peak private bytes growth of the host: %d bytes (%.2f MiB; goal: under 4 MB)\n", g, g / 1048576}'
