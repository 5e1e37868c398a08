#!/usr/bin/env bash
# Makes the four compression dictionaries that the program embeds, with zstd's dictionary
# builder, from samples written by generate_samples.py. The build never runs this script: the
# dictionary files it leaves here are part of the source tree. Data compressed with a dictionary
# expands only with the very same bytes, so a new dictionary also means compressing the embedded
# project data again. Training takes several minutes.
#
#     resources/compression/dictionaries/make_dictionaries.sh
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
samples="$(mktemp -d)"
trap 'rm -rf "$samples"' EXIT

python3 "$here/generate_samples.py" "$samples"

# make_dictionary <file> <sample folder> <dictionary id> <size in bytes>
make_dictionary() {
    local output="$1" kind="$2" id="$3" size="$4"
    zstd --train -q -19 -r "$samples/$kind" --dictID="$id" --maxdict="$size" -o "$here/$output"
    echo "$output: $(stat -c %s "$here/$output") bytes (asked for $size), id $id"
}

make_dictionary preset.dict       preset      $((0x47E14FB2)) 14225
make_dictionary javascript.dict   javascript  $((0x32148BE8)) 70059
make_dictionary user_preset.dict  user_preset $((0x7F503702)) 112642
make_dictionary sample_map.dict   sample_map  $((0x1B16FB91)) 112642
