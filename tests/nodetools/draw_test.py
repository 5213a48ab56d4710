"""End-to-end tests of `nodetools draw`: the pictures decode in other tools
at the asked size, pixels sit where the map and the frame put them, the
output is deterministic, and bad input gets its message and exit status 1
without leaving a file behind.

Usage: draw_test.py [--only TEST] NODETOOLS [EMULATOR...]
(the emulator, e.g. valgrind, runs nodetools; --only runs one test method)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

from lxml import etree
from PIL import Image

ARGS = sys.argv[1:]
ONLY = ARGS[1] if ARGS[:1] == ["--only"] else None
if ONLY:
    ARGS = ARGS[2:]
NODETOOLS = ARGS[0] if ARGS else "nodetools"
EMULATOR = ARGS[1:]
SLOTS = 4096


def node_file(nodes, version=1, length=None):
    """Bytes of a node file; nodes maps slot -> (x, y, z, [links])."""
    records = []
    for slot in range(SLOTS):
        x, y, z, links = nodes.get(slot, (9999.0, 9999.0, 9999.0, []))
        entries = list(links) + [-1] * (16 - len(links))
        records.append(struct.pack("<3f16ii", x, y, z, *entries, 0))
    data = struct.pack("<i", version) + b"".join(records)
    return data if length is None else data[:length]


# Start 0 and 1 two-way, 1 -> 2 one-way; 3 and 4 a pair the start cannot
# reach; 2 links to the empty slot 7 (an error); 5 one floor up, linked with 0.
PROBE_MAP = {
    0: (0.0, 0.0, 0.0, [1, 5]),
    1: (1000.0, 0.0, 0.0, [0, 2]),
    2: (1000.0, 1000.0, 0.0, [7]),
    3: (0.0, 1000.0, 0.0, [4]),
    4: (0.0, 600.0, 0.0, [3]),
    5: (500.0, 500.0, 300.0, [0]),
}


def frame(size, world):
    """The framing nodetools uses: a legend panel of 22 % of the longest side,
    a 3 % margin, the same scale on both axes, y up."""
    x0, y0, x1, y1 = world
    legend, margin = round(size * 0.22), round(size * 0.03)
    scale = min((size - legend - 2 * margin) / (x1 - x0), (size - 2 * margin) / (y1 - y0))
    return lambda x, y: (margin + (x - x0) * scale, margin + (y1 - y) * scale), scale


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


BACKGROUND = hex_colour("#fafaf7")
NODE = hex_colour("#2b2f36")
LINK = hex_colour("#9aa0a6")
FAINT = hex_colour("#d0d0d0")
TRAP_TINT = hex_colour("#fdd9b5")
DETACHED_TINT = hex_colour("#d9d2e9")
SUGGESTED = hex_colour("#117733")
ERROR = hex_colour("#d62728")
UNREACHABLE = hex_colour("#e7298a")
VIRIDIS_MIDDLE = hex_colour("#21918c")  # depth 1 of deepest 2


def nearest(image, point, colour):
    """The pixel closest to `colour` within a pixel of `point`: a thin line
    may cover the neighbour of the pixel its centre crosses."""
    x, y = int(point[0]), int(point[1])
    pixels = [image.getpixel((x + dx, y + dy)) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]
    return min(pixels, key=lambda p: max(abs(a - b) for a, b in zip(p, colour)))


def run(args, cwd):
    return subprocess.run(EMULATOR + [NODETOOLS, "draw"] + args, cwd=cwd, capture_output=True, text=True)


class DrawTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.dir = self.directory.name
        self.write("map.tzk", node_file(PROBE_MAP))

    def tearDown(self):
        self.directory.cleanup()

    def write(self, name, data):
        with open(os.path.join(self.dir, name), "wb") as f:
            f.write(data)

    def path(self, name):
        return os.path.join(self.dir, name)

    def assertColour(self, actual, expected, what, tolerance=2):
        """Within 2 of each channel by default: Cairo keeps colours in 16 bits."""
        self.assertTrue(all(abs(a - e) <= tolerance for a, e in zip(actual, expected)),
                        "%s: %s, not %s" % (what, actual, expected))

    def draw(self, *args):
        result = run(list(args), self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_png_decodes_at_the_asked_size(self):
        for size, args in [(700, ["--size", "700"]), (300, ["--size", "300", "--mark", "--grid", "--labels"])]:
            with self.subTest(size=size):
                self.draw("map", "-o", "out.png", *args)
                with Image.open(self.path("out.png")) as image:
                    image.load()
                    self.assertEqual(max(image.size), size)
                    self.assertEqual(image.mode, "RGB")
                    pillow_size = image.size
                identify = subprocess.run(["/usr/bin/identify", "-format", "%w %h", self.path("out.png")],
                                          capture_output=True, text=True, check=True)
                self.assertEqual(identify.stdout, "%d %d" % pillow_size)

    def test_pixels_where_the_frame_puts_the_nodes(self):
        size = 2048
        self.draw("map", "-o", "from.png", "--from", "0")
        self.draw("map", "-o", "plain.png")
        at, scale = frame(size, (0, 0, 1000, 1000))
        unit = size / 2048
        dot = min(max(0.28 * 1000 * scale, 1.8 * unit), 4.5 * unit)
        arrow = max(2.8 * dot, 6 * unit)
        with Image.open(self.path("from.png")) as picture, Image.open(self.path("plain.png")) as plain:
            pixel = lambda image, p: image.getpixel((int(p[0]), int(p[1])))
            self.assertColour(pixel(picture, at(0, 1000)), UNREACHABLE, "unreached node 3")
            self.assertColour(pixel(picture, at(-20, -20)), BACKGROUND, "corner of the map area")
            # The start ring: dark on the circle below node 0, not there without --from.
            ring = 2.5 * dot + 4 * unit
            x, y = at(0, 0)
            darkest = lambda image: min(sum(pixel(image, (x, y + ring + d / 2))) for d in range(-4, 5))
            self.assertLess(darkest(picture), 150)
            self.assertGreater(darkest(plain), 600)
            # Beside the axis of 1 -> 2, just behind the tip: the arrowhead in the
            # colour of depth 1; near 0 on the two-way link 0 - 1: no arrowhead.
            tip_x, tip_y = at(1000, 1000)
            back = dot + 0.8 * unit + 0.6 * arrow
            self.assertColour(pixel(picture, (tip_x + 0.15 * arrow, tip_y + back)), VIRIDIS_MIDDLE, "arrowhead")
            start_x, start_y = at(0, 0)
            self.assertColour(pixel(picture, (start_x + back, start_y - 0.15 * arrow)), BACKGROUND, "no arrowhead")

    def test_svg_and_pdf(self):
        self.draw("map", "-o", "out.svg", "--mark", "--from", "0")
        svg = etree.parse(self.path("out.svg")).getroot()
        self.assertEqual(svg.tag, "{http://www.w3.org/2000/svg}svg")
        width, height = (float(svg.get(side).removesuffix("pt")) for side in ("width", "height"))
        self.assertEqual(max(width, height), 2048)
        subprocess.run(["rsvg-convert", "-o", self.path("svg.png"), self.path("out.svg")], check=True)
        with Image.open(self.path("svg.png")) as rendered:
            self.assertAlmostEqual(rendered.size[0] / rendered.size[1], width / height, places=2)

        self.draw("map", "-o", "out.pdf", "--size", "1000")
        info = subprocess.run(["pdfinfo", self.path("out.pdf")], capture_output=True, text=True, check=True).stdout
        fields = dict(line.split(":", 1) for line in info.splitlines() if ":" in line)
        self.assertEqual(fields["Pages"].strip(), "1")
        page = fields["Page size"].split()
        self.assertEqual(max(float(page[0]), float(page[2])), 1000)

    def test_same_input_same_bytes(self):
        for name in ("a.png", "a.svg", "a.pdf"):
            with self.subTest(name=name):
                contents = []
                for _ in range(2):
                    self.draw("map", "-o", name, "--size", "600", "--from", "0", "--mark", "--labels")
                    with open(self.path(name), "rb") as f:
                        contents.append(f.read())
                self.assertEqual(contents[0], contents[1])

    def test_default_output_is_the_map_name_here(self):
        os.mkdir(self.path("maps"))
        os.rename(self.path("map.tzk"), self.path("maps/demo.tzk"))
        result = self.draw("maps/demo", "--size", "200", "--from", "600,1000")
        self.assertEqual(result.stderr, "nodetools draw: nearest node to 600,1000 is slot 2 at (1000, 1000, 0)\n")
        self.assertEqual(sorted(os.listdir(self.dir)), ["demo.png", "maps"])

    def test_what_the_view_options_add(self):
        self.check_options(["--z", "--region"])

    def test_what_the_marks_grid_and_labels_add(self):
        self.check_options(["--mark", "--grid"])
        # Slot numbers beside node 4, up and to the right of it.
        at, scale = frame(2048, (0, 0, 1000, 1000))
        dot = min(max(0.28 * 1000 * scale, 1.8), 4.5)
        self.draw("map", "-o", "labels.png", "--labels")
        x, y = at(0, 600)
        box = (int(x + dot), int(y - dot - 12), int(x + dot + 12), int(y - dot))
        with Image.open(self.path("labels.png")) as labels, Image.open(self.path("plain.png")) as plain:
            darkest = lambda image: min(sum(p) for p in image.crop(box).getdata())
            self.assertLess(darkest(labels), 300)
            self.assertGreater(darkest(plain), 700)

    def test_mark_draws_suggested_links_dashed(self):
        """Along the middle of each link check suggests: dashes of their colour
        with gaps between them, where the plain picture has only background."""
        result = subprocess.run(EMULATOR + [NODETOOLS, "check", "--json", "map"], cwd=self.dir, capture_output=True,
                                text=True)
        suggested = [link for finding in json.loads(result.stdout)["files"][0]["findings"]
                     for link in finding.get("suggested_links", [])]
        self.assertTrue(suggested)
        at, _ = frame(2048, (0, 0, 1000, 1000))
        self.draw("map", "-o", "plain.png")
        self.draw("map", "-o", "marked.png", "--mark")
        with Image.open(self.path("plain.png")) as plain, Image.open(self.path("marked.png")) as marked:
            for link in suggested:
                a, b = (PROBE_MAP[link[end]][:2] for end in ("from", "to"))
                points = [at(a[0] + (b[0] - a[0]) * t / 100, a[1] + (b[1] - a[1]) * t / 100) for t in range(35, 65)]
                close = lambda image, colour: sum(max(abs(p - c) for p, c in zip(nearest(image, point, colour), colour)) <= 8
                                                  for point in points)
                with self.subTest(link=link):
                    self.assertEqual(close(plain, SUGGESTED), 0)
                    self.assertGreater(close(marked, SUGGESTED), 5)  # the dashes
                    self.assertGreater(close(marked, BACKGROUND), 2)  # and the gaps between them

    def check_options(self, options):
        """Each option against the plain picture, at points the frame gives."""
        at, scale = frame(2048, (0, 0, 1000, 1000))
        unit = 1.0
        dot = min(max(0.28 * 1000 * scale, 1.8 * unit), 4.5 * unit)
        zoom_at, _ = frame(2048, (950, -100, 1150, 100))
        shift = lambda p, dx, dy: (p[0] + dx, p[1] + dy)
        cell_x = 256 * 33 - 8192 - 0.5  # where meredian cell 33 begins
        # (options, point, what the plain picture has there, what the option puts there)
        cases = [
            (["--z", "-10:10"], shift(at(500, 500), 0, 0.6 * dot), NODE, BACKGROUND),  # node 5 left out
            (["--z", "-10:10"], at(250, 250), LINK, FAINT),  # its link to 0, faint
            (["--region", "950,-100,1150,100"], zoom_at(1000, 0), BACKGROUND, NODE),
            (["--region", "1150,100,950,-100"], zoom_at(1000, 0), BACKGROUND, NODE),
            # Above the nodes, where neither links nor suggested links pass.
            (["--mark"], shift(at(0, 1000), 0, -2.5 * dot), BACKGROUND, DETACHED_TINT),  # detached 3, 4
            (["--mark"], shift(at(1000, 1000), 0, -2.5 * dot), BACKGROUND, TRAP_TINT),  # the trap 2
            (["--mark"], shift(at(1000, 1000), 1.8 * dot, 1.8 * dot), BACKGROUND, ERROR),  # empty slot 7
            (["--grid"], at(cell_x, 300), BACKGROUND, FAINT),  # a thin line: about half covered
        ]
        self.draw("map", "-o", "plain.png")
        with Image.open(self.path("plain.png")) as plain:
            for args, point, before, after in cases:
                if args[0] not in options:
                    continue
                with self.subTest(args=args, point=point):
                    self.draw("map", "-o", "option.png", *args)
                    with Image.open(self.path("option.png")) as picture:
                        tolerance = 25 if args == ["--grid"] else 2
                        self.assertColour(nearest(plain, point, before), before, "without", tolerance)
                        self.assertColour(nearest(picture, point, after), after, "with", tolerance)

    def test_bad_input(self):
        self.write("short.tzk", node_file(PROBE_MAP, length=100))
        self.write("v2.tzk", node_file(PROBE_MAP, version=2))
        self.write("nan.tzk", node_file({5: (float("nan"), 0.0, 0.0, [])}))
        self.write("map.png", node_file(PROBE_MAP))
        os.mkdir(self.path("taken.png"))
        cases = [
            (["missing"], "cannot read missing.tzk: No such file or directory"),
            (["short"], "Node file short.tzk is truncated: 100 bytes, expected 327684"),
            (["v2"], "Node file v2.tzk has version 2, expected 1"),
            (["map", "-o", "out.jpg"], "cannot tell the format of out.jpg: use .png, .svg or .pdf"),
            (["map", "-o", "out"], "cannot tell the format of out: use .png, .svg or .pdf"),
            (["map", "-o", "/dev/stdout"], "cannot tell the format of /dev/stdout: use .png, .svg or .pdf"),
            (["map", "--z", "10:20"], "no node in the height window 10:20"),
            (["map", "--z", "1:-1"], "no node in the height window 1:-1"),
            (["map", "--z", "high"], "--z takes MIN:MAX, not 'high'"),
            (["map", "--region", "5000,5000,6000,6000"], "no node in the region 5000,5000,6000,6000"),
            (["map", "--region", "1e-300,1e-300,2e-300,2e-300"], "no node in the region 1e-300,1e-300,2e-300,2e-300"),
            (["map", "--z", "1e-300:2e-300"], "no node in the height window 1e-300:2e-300"),
            (["map", "--region", "0,0,0,10"], "the region 0,0,0,10 has no area"),
            (["map", "--region", "-1e308,0,1e308,10"], "the region -1e308,0,1e308,10 is too large to draw"),
            (["map", "--region", "1,2,3"], "--region takes X0,Y0,X1,Y1, not '1,2,3'"),
            (["map", "--from", "7"], "slot 7 holds no node"),
            (["map", "--from", "4096"], "slot 4096 is outside the table (0-4095)"),
            (["map", "--from", "north"], "--from takes SLOT, X,Y or X,Y,Z, not 'north'"),
            (["nan", "--from", "0,0"], "no node with a finite position to start from"),
            (["map", "-o", "nowhere/out.png"], "cannot write nowhere/out.png: No such file or directory"),
            (["map", "-o", "taken.png"], "cannot write taken.png: Is a directory"),
            (["map.png"], "will not write the picture over its input map.png"),
        ]
        before = sorted(os.listdir(self.dir))
        for args, message in cases:
            with self.subTest(args=args):
                result = run(args, self.dir)
                self.assertEqual((result.returncode, result.stderr), (1, "nodetools draw: %s\n" % message))
                self.assertEqual(sorted(os.listdir(self.dir)), before)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + (["DrawTest." + ONLY] if ONLY else []), verbosity=2)
