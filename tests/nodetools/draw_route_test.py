"""End-to-end test of `nodetools draw --route`: the route's colour lies
along the shortest route and nowhere near the longer way round, both ends
are marked, a missing route still gives the picture with exit 2 and the
reasons, and a bad --route writes nothing and exits 1.

Usage: draw_route_test.py NODETOOLS [EMULATOR...]
"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from PIL import Image

from node_maps import Node, write_map

NODETOOLS = sys.argv[1] if len(sys.argv) > 1 else "nodetools"
EMULATOR = sys.argv[2:]
ROUTE = (0x00, 0x72, 0xB2)

# 0 -> 1 -> 2 along y = 0 (2000 units); 0 -> 3 -> 2 over (1000, 1000) is longer.
# 2 links back to nothing: no route from 2 to 0.
MAP = {0: Node((0.0, 0.0, 0.0), [1, 3]), 1: Node((1000.0, 0.0, 0.0), [2]),
       2: Node((2000.0, 0.0, 0.0), []), 3: Node((1000.0, 1000.0, 0.0), [2])}


def draw(directory, *arguments):
    command = EMULATOR + [NODETOOLS, "draw", str(directory / "map.tzk"), *arguments]
    return subprocess.run(command, capture_output=True, text=True, check=False, cwd=directory)


def route_pixels(path):
    """Route-coloured pixels of the map area (the legend panel is the right 22 %)."""
    image = Image.open(path).convert("RGB")
    width, height = image.size
    pixels = image.load()
    near = lambda c: sum(abs(a - b) for a, b in zip(c, ROUTE)) < 40  # antialiased edges drift
    return [(x, y) for y in range(height) for x in range(int(width * 0.75)) if near(pixels[x, y])], image.size


class DrawRoute(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.directory = Path(self.temporary.name)
        write_map(self.directory / "map.tzk", MAP)

    def tearDown(self):
        self.temporary.cleanup()

    def test_route_drawn_along_the_shortest_way(self):
        run = draw(self.directory, "--route", "0:2", "--size", "800", "-o", "route.png")
        self.assertEqual(run.returncode, 0, run.stderr)
        found, (width, height) = route_pixels(self.directory / "route.png")
        self.assertTrue(found, "no pixel in the route colour")
        ys = sorted(y for _, y in found)
        xs = sorted(x for x, _ in found)
        # Node 3 lies half the map's height above the route's row: nothing
        # of the route colour may come near it.
        self.assertLess(ys[-1] - ys[0], height * 0.15, "route colour off the straight way")
        self.assertGreater(xs[-1] - xs[0], width * 0.5, "route colour does not span from 0 to 2")
        plain = draw(self.directory, "--size", "800", "-o", "plain.png")
        self.assertEqual(plain.returncode, 0, plain.stderr)
        self.assertEqual(route_pixels(self.directory / "plain.png")[0], [])

    def test_legend_keys_of_the_ends_stay_whole(self):
        # The map's few long links give the largest node dots; the key's ring
        # and square are still drawn whole (as tall as wide, neither covering
        # the other), each apart from the line below them.
        for size in (1000, 2048):
            run = draw(self.directory, "--route", "0:2", "--from", "0", "--size", str(size), "-o", "key.png")
            self.assertEqual(run.returncode, 0, run.stderr)
            image = Image.open(self.directory / "key.png").convert("RGB")
            width, height = image.size
            pixels = image.load()
            legend_left = width - round(size * 0.22)
            key = range(legend_left, legend_left + round(size * 0.04))
            coloured = {(x, y) for y in range(height) for x in key
                        if sum(abs(a - b) for a, b in zip(pixels[x, y], ROUTE)) < 60}
            rows = sorted({y for _, y in coloured})
            runs = [[rows[0]]]
            for a, b in zip(rows, rows[1:]):
                runs[-1].append(b) if b == a + 1 else runs.append([b])
            self.assertEqual(len(runs), 3, f"size {size}: rows {rows}")
            for name, run_rows in zip(("ring", "square"), runs):
                xs = [x for x, y in coloured if y in run_rows]
                tall, wide = len(run_rows), max(xs) - min(xs) + 1
                self.assertLessEqual(abs(tall - wide), 2, f"size {size}: the {name} is {wide} wide, {tall} tall")

    def test_legend_text_of_long_names_and_positions_stays_inside(self):
        # A long file name, and positions of eight digits and signs at both
        # ends and the start: no text reaches the panel's right margin (1.4
        # text sizes).
        ends = {4094: Node((-2022.4807, -101.51923, -156.15384), [4095]),
                4095: Node((-1022.4807, -1101.5193, -1156.1538), [4094])}
        name = "harbour_district_north_v2_final_fixed_WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"
        write_map(self.directory / f"{name}.tzk", ends)
        for size in (700, 2048):
            command = EMULATOR + [NODETOOLS, "draw", name, "--route", "4094:4095", "--from", "4095",
                                  "--size", str(size), "-o", "long.png"]
            run = subprocess.run(command, capture_output=True, text=True, check=False, cwd=self.directory)
            self.assertEqual(run.returncode, 0, run.stderr)
            image = Image.open(self.directory / "long.png").convert("L")
            width, height = image.size
            margin = int(1.4 * 15 * size / 2048) - 1
            ink = [(x, y) for x in range(width - margin, width) for y in range(height) if image.getpixel((x, y)) < 200]
            self.assertEqual(ink[:5], [], f"size {size}: text in the right margin")

    def test_no_route_draws_the_ends_and_exits_2(self):
        run = draw(self.directory, "--route", "2:0", "-o", "none.png")
        self.assertEqual(run.returncode, 2)
        self.assertIn("no route from slot 2 to slot 0", run.stderr)
        self.assertIn("slot 2 reaches no node nearer to slot 0 than itself", run.stderr)
        self.assertTrue(route_pixels(self.directory / "none.png")[0], "the ends are not marked")

    def test_bad_route_writes_nothing(self):
        for value, message in (("0", "--route takes FROM:TO"), ("0:9", "slot 9 holds no node"),
                               ("x:1", "--route FROM takes SLOT"), ("0:1:2", "--route takes FROM:TO")):
            run = draw(self.directory, "--route", value, "-o", "bad.png")
            self.assertEqual(run.returncode, 1, value)
            self.assertIn(message, run.stderr, value)
            self.assertFalse((self.directory / "bad.png").exists(), value)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
