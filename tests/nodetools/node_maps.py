"""Node files for the Python tests of route, reach and diff: a map is
{slot: Node}, written as the 4-byte version word and 4096 little-endian
records of 80 bytes (three floats, 16 int32 link entries, int32 bits)."""
import math
import struct
from dataclasses import dataclass, field

SLOTS = 4096
ENTRIES = 16
UNUSED = (9999.0, 9999.0, 9999.0)


@dataclass
class Node:
    position: tuple
    entries: list = field(default_factory=list)
    bits: int = 0


def as_float32(value):
    """The float a record stores for `value`, back as a Python float."""
    return struct.unpack("<f", struct.pack("<f", value))[0]


def stored_position(node):
    return tuple(as_float32(v) for v in node.position)


def node_file_bytes(nodes):
    records = []
    for slot in range(SLOTS):
        node = nodes.get(slot)
        if node is None:
            records.append(struct.pack("<3f16ii", *UNUSED, *([-1] * ENTRIES), 0))
            continue
        entries = (list(node.entries) + [-1] * ENTRIES)[:ENTRIES]
        records.append(struct.pack("<3f16ii", *node.position, *entries, node.bits))
    return struct.pack("<i", 1) + b"".join(records)


def write_map(path, nodes):
    path.write_bytes(node_file_bytes(nodes))


def edges(nodes):
    """The links a bot can use: entries before the first negative one, to
    another used slot, each pair once."""
    found = set()
    for slot, node in nodes.items():
        for target in node.entries[:ENTRIES]:
            if target < 0:
                break
            if target != slot and target in nodes:
                found.add((slot, target))
    return found


def finite(node):
    return all(math.isfinite(v) for v in stored_position(node))


def distance(a, b):
    """3-D distance in double of the stored floats, summed in nodetools' order."""
    (ax, ay, az), (bx, by, bz) = stored_position(a), stored_position(b)
    dx, dy, dz = ax - bx, ay - by, az - bz
    return math.sqrt(dx * dx + dy * dy + dz * dz)
