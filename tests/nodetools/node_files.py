"""Node files for the Python tests of the commands that change them: records
read and written exactly (origins as float bit patterns), the graph of a
file as NetworkX sees it, and running the built programs."""
import math
import os
import struct
import subprocess

import networkx as nx

SLOTS = 4096
ENTRIES = 16
RECORD = struct.Struct("<3I16ii")
UNUSED_BITS = 0x461C3C00
FILE_BYTES = 4 + SLOTS * RECORD.size


def float_bits(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def bits_float(bits):
    return struct.unpack("<f", struct.pack("<I", bits))[0]


class Record:
    def __init__(self, origin=(UNUSED_BITS,) * 3, entries=(), bits=0):
        self.origin = list(origin)
        self.entries = list(entries)[:ENTRIES] + [-1] * (ENTRIES - len(list(entries)[:ENTRIES]))
        self.bits = bits

    @staticmethod
    def at(x, y, z, entries=(), bits=0):
        return Record([float_bits(x), float_bits(y), float_bits(z)], entries, bits)

    def used(self):
        return [bits_float(b) for b in self.origin] != [9999.0] * 3

    def links(self):
        """The entries before the first negative one."""
        out = []
        for entry in self.entries:
            if entry < 0:
                break
            out.append(entry)
        return out

    def pack(self):
        return RECORD.pack(*self.origin, *self.entries, self.bits)

    def __eq__(self, other):
        return (self.origin, self.entries, self.bits) == (other.origin, other.entries, other.bits)


class NodeFile:
    def __init__(self, records=None, version=1, trailing=b""):
        self.records = records or [Record() for _ in range(SLOTS)]
        self.version = version
        self.trailing = trailing

    @staticmethod
    def parse(data):
        assert len(data) >= FILE_BYTES, len(data)
        records = []
        for slot in range(SLOTS):
            fields = RECORD.unpack_from(data, 4 + slot * RECORD.size)
            records.append(Record(fields[0:3], fields[3:19], fields[19]))
        return NodeFile(records, struct.unpack_from("<I", data)[0], data[FILE_BYTES:])

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            return NodeFile.parse(f.read())

    def bytes(self):
        return struct.pack("<I", self.version) + b"".join(r.pack() for r in self.records) + self.trailing

    def write(self, path):
        with open(path, "wb") as f:
            f.write(self.bytes())

    def used(self):
        return [slot for slot, r in enumerate(self.records) if r.used()]

    def graph(self):
        """Used slots with their positions; an edge per entry to another used slot."""
        g = nx.DiGraph()
        used = set(self.used())
        for slot in used:
            g.add_node(slot, pos=tuple(self.records[slot].origin))
        for slot in used:
            for target in self.records[slot].links():
                if target != slot and target in used:
                    g.add_edge(slot, target)
        return g


def same_graph(a, b):
    return (dict(a.nodes(data="pos")) == dict(b.nodes(data="pos")) and set(a.edges()) == set(b.edges()))


def run(program, *args, cwd=None, input=None, emulator=()):
    return subprocess.run([*emulator, program, *args], cwd=cwd, input=input, capture_output=True, timeout=600)


def finite(value):
    return not (math.isnan(value) or math.isinf(value))


# Under valgrind every process takes a second or more: the tests use fewer maps.
UNDER_VALGRIND = "vgpreload" in os.environ.get("LD_PRELOAD", "")


def test_arguments(argv):
    """The programs a test is given on its command line, and the one test
    method that `--only NAME` picks (None: all of them)."""
    args = list(argv)
    only = None
    if "--only" in args:
        at = args.index("--only")
        only = args[at + 1]
        del args[at:at + 2]
    return args, only
