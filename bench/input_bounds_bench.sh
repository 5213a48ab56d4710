#!/usr/bin/env bash
# Memory and time of nodetools on the largest inputs it accepts (preset
# "bench": Release, in build-bench), each whole process with its peak
# resident size and its wall time:
# - import of documents at the 144 MiB limit whose bulk the reader never
#   uses (an unknown field holding an array of {}, of [], of 0, one long
#   string), the largest document it does use (64 MiB after the records)
#   and a slots array of {} far past 4096 (target: at most 1 GiB each);
# - edit --ops of 16 MiB (the limit) on the 4096-node map with 16 random
#   links per node: delete/add pairs (linear: target at most 2 s), lines
#   that each give a note (target: at most 64 MiB), one unknown word
#   (the message's length); and unlink/link pairs of a hub that every list
#   holds (target: at most 4 s);
# - check --baseline with a baseline just within the 128 MiB limit, of the
#   shortest distinct entries (target: at most 1 GiB), and one beyond it.
# Needs /usr/bin/time (Debian package time) and python3.
# Usage: bench/input_bounds_bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build-bench

cmake --preset bench >/dev/null
cmake --build "$build" -j 6 --target nodetools make_bench_map >/dev/null
nodetools=$build/nodetools/nodetools

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_bench_map" random16 map.tzk >/dev/null
"$nodetools" export map.tzk --format json -o map.json

/usr/bin/python3 - <<'PYTHON'
import struct

LIMIT = 144 << 20
text = open("map.json").read()
head = text[:-2]  # the document without its closing "}\n"


def unknown_array(unit, name):
    count = (LIMIT - len(head) - 20) // (len(unit) + 1)
    with open(name, "w") as f:
        f.write(head + ',"x":[' + (unit + ",") * (count - 1) + unit + "]}\n")


unknown_array("{}", "objects.json")
unknown_array("[]", "arrays.json")
unknown_array("0", "zeros.json")
open("string.json", "w").write(head + ',"x":"' + "a" * (LIMIT - len(head) - 20) + '"}\n')
open("trailing.json", "w").write(head + ',"trailing":"' + "ab" * (64 << 20) + '"}\n')
# The 4096 slots, then {} up to the limit: refused at the 4097th.
slots = text[:text.rindex("\n]")] + ",\n"
open("slots.json", "w").write(slots + "{}," * ((LIMIT - len(slots) - 10) // 3) + "{}]}\n")

OPS = 16 << 20
pair = "delete 4095\nadd 1 2 3\n"
open("pairs.txt", "w").write(pair * (OPS // len(pair)))
data = open("map.tzk", "rb").read()
note = "link 5 %d\n" % struct.unpack_from("<i", data, 4 + 5 * 80 + 12)[0]  # slot 5 already links there
open("notes.txt", "w").write(note * (OPS // len(note)))
open("word.txt", "wb").write(b"\xff" * (OPS - 1))
# Every node linked to the same 15 hubs: each hub is held by 4095 lists.
record = struct.Struct("<3f16ii")
hubs = bytearray(struct.pack("<I", 1))
for slot in range(4096):
    hubs += record.pack(slot % 64 * 50.0, slot // 64 * 50.0, 0.0, *([t for t in range(16) if t != slot][:15] + [-1]), 0)
open("hubs.tzk", "wb").write(hubs)
relink = "unlink 100 0\nlink 100 0\n"
open("relink.txt", "w").write(relink * (OPS // len(relink)))

with open("baseline.json", "w") as f:
    f.write('{"findings":[\n')
    size, n = 16, 0
    while True:
        line = '{"map":"m","kind":"k","slots":[%d,%d]},\n' % (n // 4096, n % 4096)
        if size + len(line) > (128 << 20) - 100:
            break
        f.write(line)
        size += len(line)
        n += 1
    f.write('{"map":"m","kind":"k","slots":[]}\n]}\n')
PYTHON
cp baseline.json over.json
truncate -s $(((128 << 20) + 1)) over.json

# measure LABEL TARGET_MIB COMMAND...: the peak resident size, the time and the exit status.
measure() {
  local label=$1 target=$2
  shift 2
  local status=0
  /usr/bin/time -f "%M %e" -o usage.txt "$@" >/dev/null 2>err.txt || status=$?
  read -r kib seconds < <(tail -n 1 usage.txt)  # after "Command exited with non-zero status N"
  awk -v l="$label" -v k="$kib" -v s="$seconds" -v t="$target" -v st="$status" 'BEGIN {
    printf "  %-34s %8.1f MiB %6.2f s  exit %d", l, k / 1024, s, st
    if (t != "") printf "  (target <= %d MiB: %s)", t, (k / 1024 <= t) ? "met" : "MISSED"
    printf "\n" }'
  if [ "$status" != 0 ]; then echo "    $(head -c 150 err.txt | tr -c '[:print:]\n' '?')"; fi
}

echo "Source: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown);" \
  "load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo "import, documents of 144 MiB (the limit) unless noted:"
measure "the map's own document (0.6 MB)" 1024 "$nodetools" import map.json -o out.tzk
measure "unknown field: array of {}" 1024 "$nodetools" import objects.json -o out.tzk
measure "unknown field: array of []" 1024 "$nodetools" import arrays.json -o out.tzk
measure "unknown field: array of 0" 1024 "$nodetools" import zeros.json -o out.tzk
measure "unknown field: one string" 1024 "$nodetools" import string.json -o out.tzk
measure "64 MiB trailing (129 MiB document)" 1024 "$nodetools" import trailing.json -o out.tzk
measure "slots: an array of {} (refused)" 1024 "$nodetools" import slots.json -o out.tzk
echo "edit --ops, 16 MiB of lines on the 4096-node map with 16 random links per node:"
measure "699,050 delete/add pairs" "" "$nodetools" edit map.tzk --ops pairs.txt -o out.tzk
awk '{ printf "    (target <= 2 s: %s)\n", ($2 <= 2) ? "met" : "MISSED" }' <(tail -n 1 usage.txt)
measure "1.4 million unlink/link of a hub" "" "$nodetools" edit hubs.tzk --ops relink.txt -o out.tzk
awk '{ printf "    (target <= 4 s: %s)\n", ($2 <= 4) ? "met" : "MISSED" }' <(tail -n 1 usage.txt)
measure "1.4 million notes" 64 "$nodetools" edit map.tzk --ops notes.txt -o out.tzk
measure "one unknown word of 16 MiB (refused)" 64 "$nodetools" edit map.tzk --ops word.txt -o out.tzk
echo "    the message: $(wc -c <err.txt) bytes"
echo "check --baseline on the map:"
measure "$(grep -c '"map"' baseline.json) entries in 128 MiB" 1024 "$nodetools" check --quiet --baseline baseline.json map.tzk
measure "one byte over 128 MiB (refused)" 64 "$nodetools" check --quiet --baseline over.json map.tzk
