#!/usr/bin/env bash
# Reads the resources of a built ik-demo.exe back: the icon in every size the
# theme has, the version of the build, and the manifest's DPI awareness and
# code page.
#   windows_resources_test.sh <ik-demo.exe> <version>
set -uo pipefail
exe="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

listing="$(wrestool -l "$exe")"
echo "$listing"
for type in 14 16 24; do
  grep -q -- "--type=$type " <<<"$listing" || fail "no resource of type $type"
done

# The icon group holds every size, 16 to 256 pixels.
wrestool -x --type=14 -o "$work/icon.ico" "$exe" || fail "the icon cannot be extracted"
sizes="$(identify -format '%wx%h\n' "$work/icon.ico" 2>/dev/null | sort -n | tr '\n' ' ')"
for size in 16 24 32 48 64 128 256; do
  grep -q -- "${size}x${size} " <<<"$sizes" || fail "no ${size}x${size} icon (has: $sizes)"
done

# The version's strings are UTF-16; the fixed part holds the numbers.
wrestool -x --raw --type=16 -o "$work/version.bin" "$exe" || fail "the version cannot be extracted"
strings -el "$work/version.bin" >"$work/version.txt"
for text in "ProductName" "Inverse Kinematics" "FileDescription" "ProductVersion" "$version"; do
  grep -qx -- "$text" "$work/version.txt" || fail "the version lacks \"$text\""
done

wrestool -x --raw --type=24 --name=1 -o "$work/manifest.xml" "$exe" || fail "no manifest with id 1"
for text in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2</dpiAwareness>' \
  '<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>'; do
  grep -qF -- "$text" "$work/manifest.xml" || fail "the manifest lacks $text"
done

[ "$failures" -eq 0 ] && echo "ok"
exit "$failures"
