#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a desktop and a
# user would: the installed program runs headless on an installed sample from
# another folder, the desktop files pass their validators, the file types are
# recognised by name and by content, the thumbnailer entry makes a PNG, and
# the manual page renders without a warning.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
check() { local what=$1; shift; "$@" || fail "$what"; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; exit 1; }
data=$prefix/share/folioscope

# The layout: program, data, desktop integration.
for f in bin/fscview share/folioscope/english.lng share/folioscope/german.lng \
    share/folioscope/ukrainian.lng share/folioscope/help/general.htm \
    share/folioscope/samples/sales.dtt share/folioscope/samples/sales.txt \
    share/folioscope/samples/sales_db.dtt share/folioscope/samples/sales.sqlite \
    share/applications/org.folioscope.Viewer.desktop share/mime/packages/org.folioscope.Viewer.xml \
    share/metainfo/org.folioscope.Viewer.metainfo.xml share/thumbnailers/folioscope.thumbnailer \
    share/bash-completion/completions/fscview share/man/man1/fscview.1 \
    share/icons/hicolor/scalable/apps/org.folioscope.Viewer.svg; do
    [ -e "$prefix/$f" ] || fail "$f is not installed"
done
for t in "$source"/resources/*.dtt; do
    [ -e "$t" ] || continue
    [ -e "$data/$(basename "$t")" ] || fail "$(basename "$t") is not installed beside the language packs"
done
for size in 16 22 24 32 48 64 128 256 512; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/org.folioscope.Viewer.png
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file "$png")"
done

# The installed program, run from another folder, finds its own files and the sample's data.
run=$work/run
mkdir -p "$run"
mkdir -m 700 "$work/runtime"
export QT_QPA_PLATFORM=offscreen TMPDIR=$work FOLIOSCOPE_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
unset FOLIOSCOPE_RESOURCE_DIR
"$build/fscview" "$source/examples/sales.dtt" -exporttofile="$work/expected.txt" -closewhendone ||
    fail "the build's program cannot export the sample"
for sample in sales.dtt sales_db.dtt; do
    (cd "$run" && "$prefix/bin/fscview" "$data/samples/$sample" -exporttofile="out-$sample.txt" -closewhendone) \
        >"$work/run.log" 2>&1 || fail "the installed program cannot export $sample: $(cat "$work/run.log")"
    [ -s "$run/out-$sample.txt" ] || fail "no export of $sample"
done
cmp -s "$work/expected.txt" "$run/out-sales.dtt.txt" || fail "the installed sample exports differently"
# The folder listing uses the installed listing template.
if [ -e "$source/resources/PrintFolderList.dtt" ]; then
    (cd "$run" && "$prefix/bin/fscview" "$data/samples" /printfolder -exporttofile="$run/list.txt" -closewhendone) \
        >"$work/run.log" 2>&1 || fail "the installed program cannot list a folder: $(cat "$work/run.log")"
    grep -q 'sales_db.dtt' "$run/list.txt" 2>/dev/null || fail "the folder listing misses the samples"
fi
"$prefix/bin/fscview" --version | grep -q '^fscview (Folioscope Viewer) [0-9]' || fail "--version"
"$prefix/bin/fscview" --help | grep -q '^Usage: fscview' || fail "--help"

# Desktop entry, file types, AppStream data.
check "desktop-file-validate" desktop-file-validate "$prefix/share/applications/org.folioscope.Viewer.desktop"
check "xmllint of the MIME types" xmllint --noout "$prefix/share/mime/packages/org.folioscope.Viewer.xml"
check "xmllint of the metainfo" xmllint --noout "$prefix/share/metainfo/org.folioscope.Viewer.metainfo.xml"
check "appstreamcli validate" appstreamcli validate --no-net "$prefix/share/metainfo/org.folioscope.Viewer.metainfo.xml"
XDG_DATA_DIRS=$prefix/share:/usr/share update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 ||
    fail "update-mime-database"
[ -s "$work/mime.log" ] && fail "update-mime-database complains: $(cat "$work/mime.log")"

samples=$work/types
mkdir -p "$samples"
"$prefix/bin/fscview" "$data/samples/sales.dtt" -exporttofile="$samples/report.stt" -closewhendone >/dev/null 2>&1
cp "$data/samples/sales.dtt" "$samples/text.dtt"
cp "$source/tests/data/templates/grouped_totals.binary.dtt" "$samples/binary.dtt"
# Without their extensions only the content tells.
cp "$samples/text.dtt" "$samples/text-form"
cp "$samples/binary.dtt" "$samples/binary-form"
cp "$samples/report.stt" "$samples/static-report"
mkdir -p "$work/xdg-home"
query() {
    XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME=$work/xdg-home XDG_DATA_DIRS=$prefix/share:/usr/share \
        xdg-mime query filetype "$1" 2>/dev/null
}
for pair in text.dtt:application/x-folioscope-template binary.dtt:application/x-folioscope-template \
    report.stt:application/x-folioscope-static-report text-form:application/x-folioscope-template \
    binary-form:application/x-folioscope-template static-report:application/x-folioscope-static-report; do
    name=${pair%%:*}
    want=${pair#*:}
    got=$(query "$samples/$name")
    [ "$got" = "$want" ] || fail "xdg-mime gives '$got' for $name, not $want"
done

# The thumbnailer, called the way its entry says, with the installed program on the path.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/thumbnailers/folioscope.thumbnailer")
thumb=$work/thumb.png
command=${exec_line//%s/256}
command=${command//%i/\"$samples/report.stt\"}
command=${command//%o/\"$thumb\"}
(cd "$run" && PATH=$prefix/bin:$PATH eval "$command") || fail "thumbnailer: $command"
file "$thumb" | grep -Eq 'PNG image data, 1[0-9]{2} x 256' || fail "thumbnail: $(file "$thumb")"

# The manual page renders without a warning.
MANWIDTH=80 man -l "$prefix/share/man/man1/fscview.1" >"$work/man.txt" 2>"$work/man.err" || fail "man -l"
grep -q 'FOLIOSCOPE_CODEPAGE' "$work/man.txt" || fail "man -l renders no environment section"
grep -q "$prefix/share/folioscope" "$work/man.txt" || fail "the manual page does not name the installed data folder"
groff -man -Tutf8 -wall -z "$prefix/share/man/man1/fscview.1" 2>>"$work/man.err"
[ -s "$work/man.err" ] && fail "the manual page warns: $(cat "$work/man.err")"

if [ "$failures" -gt 0 ]; then
    echo "install_test: $failures failures" >&2
    exit 1
fi
echo "install_test: the installed layout works"
