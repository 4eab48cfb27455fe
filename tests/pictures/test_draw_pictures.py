#!/usr/bin/python3
"""Tests of tools/draw_pictures.py: names and formats, same bytes on every
run, --check, the error messages for malformed sources, where lines end and
labels go, and that the committed pictures match their sources.

Needs Debian's python3-pil, python3-yaml and fonts-dejavu-core
(tools/install-deps.sh); without them it reports a skip (exit 77).
"""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SKIP = 77
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(REPO, "tools", "draw_pictures.py")

try:
    import yaml  # noqa: F401
    from PIL import Image
except ImportError as missing:
    print(f"skipped: the Python module '{missing.name}' is missing "
          "(tools/install-deps.sh installs it)")
    sys.exit(SKIP)
if not os.path.exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"):
    print("skipped: the DejaVu fonts are missing (tools/install-deps.sh installs them)")
    sys.exit(SKIP)

_spec = importlib.util.spec_from_file_location("draw_pictures", TOOL)
dp = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(dp)

TWO_ROUTERS = """\
title: "Exhibit"
nodes:
  - {id: R1, type: router, at: [120, 150], notes: ["S0 10.1.1.1/30"]}
  - {id: R2, type: router, at: [420, 150]}
links:
  - {from: R1, to: R2, type: serial, label: "10.1.1.0/30", from_label: "S0 .1", to_label: "S1 .2"}
"""


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


def run_tool(*args, env=None):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True,
                          env=env, timeout=120)


def picture(text, name="fixture.png.yaml"):
    """A parsed and drawn picture of the source text, and its image."""
    with tempfile.TemporaryDirectory() as folder:
        path = write(folder, name, text)
        p = dp.Picture(path, dp.load_source(path))
        return p, p.draw()


class NamesAndFormats(unittest.TestCase):
    def test_output_name_is_the_source_name_less_yaml_byte_for_byte(self):
        cases = [
            ("CCNA_ ospf_1.jpg.yaml", "CCNA_ ospf_1.jpg", "JPEG"),
            ("083Xsubnetfig1.jpg .yaml", "083Xsubnetfig1.jpg ", "JPEG"),
            ("1-23.GIF.yaml", "1-23.GIF", "GIF"),
            ("frame.gif.yaml", "frame.gif", "GIF"),
            ("route.Png.yaml", "route.Png", "PNG"),
            ("lan.JPEG.yaml", "lan.JPEG", "JPEG"),
        ]
        for source, name, fmt in cases:
            with self.subTest(source=source):
                self.assertEqual(dp.output_name(os.path.join("data", "pictures", source)),
                                 (name, fmt))

    def test_names_without_a_picture_format_are_refused(self):
        for source in ("net.bmp.yaml", "net.png.yml", ".yaml", "net.png"):
            with self.subTest(source=source):
                with self.assertRaises(dp.SourceError) as e:
                    dp.output_name(source)
                self.assertIn(source, str(e.exception))

    def test_each_file_is_written_under_its_exact_name_in_its_format(self):
        with tempfile.TemporaryDirectory() as src, tempfile.TemporaryDirectory() as out:
            sources = [write(src, name, TWO_ROUTERS)
                       for name in ("a b.jpg .yaml", "c.GIF.yaml", "d.png.yaml")]
            result = run_tool("--out", out, *sources)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(sorted(os.listdir(out)), ["a b.jpg ", "c.GIF", "d.png"])
            formats = {}
            for name in os.listdir(out):
                with Image.open(os.path.join(out, name)) as im:
                    formats[name] = (im.format, im.mode, im.size)
            self.assertEqual(formats["a b.jpg "], ("JPEG", "RGB", (640, 420)))
            self.assertEqual(formats["c.GIF"][:2], ("GIF", "P"))
            self.assertEqual(formats["d.png"][0], "PNG")

    def test_runs_in_separate_processes_give_the_same_bytes(self):
        # a different hash seed catches any dependence on set or dict order
        with tempfile.TemporaryDirectory() as src, tempfile.TemporaryDirectory() as out:
            sources = [write(src, name, TWO_ROUTERS) for name in ("t.png.yaml", "t.gif.yaml",
                                                                  "t.jpg.yaml")]
            outputs = []
            for seed in ("1", "2"):
                folder = os.path.join(out, seed)
                result = run_tool("--out", folder, *sources,
                                  env=dict(os.environ, PYTHONHASHSEED=seed))
                self.assertEqual(result.returncode, 0, result.stderr)
                outputs.append({n: open(os.path.join(folder, n), "rb").read()
                                for n in os.listdir(folder)})
            self.assertEqual(outputs[0], outputs[1])

    def test_a_palette_of_few_colours_keeps_every_pixel(self):
        img = Image.new("RGB", (30, 10), (255, 255, 255))
        img.paste((0, 0, 0), (0, 0, 10, 10))
        img.paste((0, 0, 1), (10, 0, 20, 10))    # a near-black that must not turn black
        pal = dp.exact_palette(img)
        self.assertEqual(pal.mode, "P")
        self.assertEqual(list(pal.convert("RGB").getdata()), list(img.getdata()))


class Check(unittest.TestCase):
    def test_check_reports_missing_and_differing_pictures_and_passes_when_equal(self):
        with tempfile.TemporaryDirectory() as src, tempfile.TemporaryDirectory() as out:
            source = write(src, "net.png.yaml", TWO_ROUTERS)
            missing = run_tool("--check", "--out", out, source)
            self.assertEqual(missing.returncode, 1)
            self.assertIn("'" + os.path.join(out, "net.png") + "' is missing", missing.stdout)
            self.assertEqual(os.listdir(out), [], "--check must not write")

            self.assertEqual(run_tool("--out", out, source).returncode, 0)
            self.assertEqual(run_tool("--check", "--out", out, source).returncode, 0)

            write(src, "net.png.yaml", TWO_ROUTERS.replace("10.1.1.0/30", "10.1.1.4/30"))
            differs = run_tool("--check", "--out", out, source)
            self.assertEqual(differs.returncode, 1)
            self.assertIn("differs from its source", differs.stdout)

    def test_a_description_is_written_beside_its_picture_and_checked(self):
        with tempfile.TemporaryDirectory() as src, tempfile.TemporaryDirectory() as out:
            described = TWO_ROUTERS + "description: >-\n  Two routers,\n  R1 and R2, on a serial link.\n"
            source = write(src, "net.png.yaml", described)
            self.assertEqual(run_tool("--out", out, source).returncode, 0)
            with open(os.path.join(out, "net.png.alt.txt"), "rb") as f:
                self.assertEqual(f.read(), b"Two routers, R1 and R2, on a serial link.\n")
            self.assertEqual(run_tool("--check", "--out", out, source).returncode, 0)

            # the picture drawn the same, the words changed: --check names the description
            write(src, "net.png.yaml", described.replace("R1 and R2", "R2 and R1"))
            differs = run_tool("--check", "--out", out, source)
            self.assertEqual(differs.returncode, 1)
            self.assertIn("net.png.alt.txt' differs from the description", differs.stdout)

            # a description taken out of its source leaves no stale file behind
            write(src, "net.png.yaml", TWO_ROUTERS)
            left = run_tool("--check", "--out", out, source)
            self.assertEqual(left.returncode, 1)
            self.assertIn("is left over", left.stdout)
            self.assertEqual(run_tool("--out", out, source).returncode, 0)
            self.assertEqual(sorted(os.listdir(out)), ["net.png"])

    def test_a_malformed_source_fails_the_run_but_the_others_are_drawn(self):
        with tempfile.TemporaryDirectory() as src, tempfile.TemporaryDirectory() as out:
            good = write(src, "good.png.yaml", TWO_ROUTERS)
            bad = write(src, "bad.png.yaml", "nodes: [\n")
            result = run_tool("--out", out, bad, good)
            self.assertEqual(result.returncode, 2)
            self.assertIn("bad.png.yaml", result.stderr)
            self.assertEqual(os.listdir(out), ["good.png"], "no temporary file left behind")


class MalformedSources(unittest.TestCase):
    # name of the defect, source text, line, words the message must hold
    CASES = [
        ("unknown_key_in_node", "nodes:\n  - {id: R1, type: router, at: [1, 2], lable: R}\n",
         2, ["nodes[0] (R1)", "unknown key 'lable'", "did you mean 'label'"]),
        ("unknown_top_level_key", "size: [100, 100]\nnode: []\n",
         1, ["unknown key 'node'", "did you mean 'nodes'"]),
        ("unknown_icon_type", "nodes:\n  - {id: R1, type: ruter, at: [1, 2]}\n",
         2, ["'type' must be one of", "did you mean 'router'"]),
        ("link_to_a_missing_node",
         "nodes:\n  - {id: R1, type: router, at: [1, 2]}\nlinks:\n  - {from: R1, to: R3}\n",
         4, ["links[0]", "no node has the id 'R3'"]),
        ("key_given_twice", "size: [100, 100]\ntitle: a\ntitle: b\n", 3, ["'title' is given twice"]),
        ("colour_with_five_digits", "texts:\n  - {at: [1, 2], text: x, color: '#12345'}\n",
         2, ["'color' must be a colour", "#12345"]),
        ("coordinate_not_a_number", "nodes:\n  - {id: R1, type: router, at: [1, two]}\n",
         2, ["'at' must be two numbers", "[1, two]"]),
        ("table_row_too_short", "tables:\n  - {at: [1, 2], columns: [40, 40], rows: [[a]]}\n",
         2, ["rows[0] has 1 cells for 2 columns"]),
        ("size_given_to_a_router", "nodes:\n  - {id: R, type: router, at: [9, 9], size: [9, 9]}\n",
         2, ["'size' is for clouds"]),
        ("first_box_without_a_place", "boxes:\n  - {size: [40, 20], text: x}\n",
         2, ["the first box needs 'at'"]),
        ("node_that_is_a_list", "nodes:\n  - [1, 2]\n", 2, ["nodes[0]: must be a mapping"]),
        ("same_node_id_twice",
         "nodes:\n  - {id: R1, type: router, at: [1, 2]}\n  - {id: R1, type: hub, at: [5, 2]}\n",
         3, ["the id 'R1' is used by another node"]),
        ("broken_yaml", "nodes: [\n", 2, ["not valid YAML"]),
        ("flag_that_is_not_true_or_false", "texts:\n  - {at: [1, 2], text: x, bold: maybe}\n",
         2, ["'bold' must be true or false"]),
    ]

    def test_each_defect_is_named_with_file_and_line(self):
        with tempfile.TemporaryDirectory() as folder:
            for defect, text, line, words in self.CASES:
                with self.subTest(defect=defect):
                    path = write(folder, f"{defect}.png.yaml", text)
                    with self.assertRaises(dp.SourceError) as e:
                        dp.Picture(path, dp.load_source(path))
                    message = str(e.exception)
                    self.assertTrue(message.startswith(f"{path}:{line}: error: "), message)
                    for w in words:
                        self.assertIn(w, message)

    def test_an_empty_file_is_an_error(self):
        with tempfile.TemporaryDirectory() as folder:
            path = write(folder, "empty.png.yaml", "# nothing yet\n")
            with self.assertRaisesRegex(dp.SourceError, "describes nothing"):
                dp.load_source(path)

    def test_texts_are_kept_as_written(self):
        # YAML 1.1 would turn NO into false, 010 into 8 and 1.10 into 1.1
        p, _ = picture("nodes:\n  - {id: NO, type: router, at: [100, 100], notes: [010, 1.10]}\n"
                       "texts:\n  - {at: [10, 300], text: Preamble\\n8 bytes}\n")
        self.assertEqual(p.nodes["NO"].label, "NO")
        self.assertEqual(p.nodes["NO"].notes, ["010", "1.10"])
        self.assertEqual(p.texts[0].pieces[0][2], ["Preamble", "8 bytes"])


class Layout(unittest.TestCase):
    def test_a_link_ends_on_the_edge_of_each_icon(self):
        p, _ = picture(TWO_ROUTERS)
        start, end = p.links[0].path[0], p.links[-1].path[-1]
        half = dp.ICONS["router"][1] / 2
        self.assertAlmostEqual(start[0], 120 + half, delta=1.5)
        self.assertAlmostEqual(end[0], 420 - half, delta=1.5)
        self.assertAlmostEqual(start[1], 150, delta=0.01)

    def test_a_slanted_link_ends_where_the_silhouette_ends(self):
        p, _ = picture("nodes:\n  - {id: S, type: switch, at: [100, 100]}\n"
                       "  - {id: H, type: host, at: [260, 300]}\nlinks:\n  - {from: S, to: H}\n")
        link = p.links[0]
        for node, end, other in ((p.nodes["S"], link.path[0], link.path[1]),
                                 (p.nodes["H"], link.path[-1], link.path[-2])):
            ux, uy = dp.unit(other[0] - end[0], other[1] - end[1])

            def covered(d):
                x, y = end[0] + ux * d, end[1] + uy * d
                px, py = int((x - node.ox) * dp.SS), int((y - node.oy) * dp.SS)
                w, h = node.mask.size
                return 0 <= px < w and 0 <= py < h and node.mask.getpixel((px, py)) > 0
            with self.subTest(node=node.id):
                self.assertTrue(covered(-0.5), "the end lies on the icon")
                self.assertFalse(any(covered(d) for d in (1, 2, 4, 8)), "the end is its edge")

    def test_a_label_leaves_the_side_a_link_takes(self):
        p, _ = picture("nodes:\n  - {id: R1, type: router, at: [200, 120]}\n"
                       "  - {id: SW, type: switch, at: [200, 300]}\nlinks:\n  - {from: R1, to: SW}\n")
        r1 = p.nodes["R1"]
        block = next(b for b in p.placed if "'R1'" in b.what)
        self.assertLessEqual(block.y + block.h, r1.box[1], "R1's label goes above it")
        self.assertEqual(p.warnings, [])

    def test_labels_touch_no_icon_and_no_other_label(self):
        for name in sorted(os.listdir(os.path.join(REPO, "data", "pictures", "examples"))):
            path = os.path.join(REPO, "data", "pictures", "examples", name)
            p = dp.Picture(path, dp.load_source(path))
            p.draw()
            with self.subTest(example=name):
                self.assertEqual(p.warnings, [])
                labels = [b for b in p.placed if b.what]
                for b in labels:
                    for node in p.nodes.values():
                        if node.type != "text":
                            self.assertFalse(dp.overlaps(b.rect(), node.box),
                                             f"{b.what} on node {node.id}")
                    for other in labels:
                        if other is not b:
                            self.assertFalse(dp.overlaps(b.rect(), other.rect()),
                                             f"{b.what} on {other.what}")

    def test_what_does_not_fit_is_warned_about(self):
        cases = [
            ("label_off_the_picture",
             "size: [100, 60]\nnodes:\n  - {id: R1, type: router, at: [50, 30], "
             "label: A very long router name}\n", "the label of node 'R1'"),
            ("cell_wider_than_its_column",
             "tables:\n  - {at: [10, 10], columns: [30], rows: [[\"192.168.100.100\"]]}\n",
             "wider than its column"),
            ("text_wider_than_its_box",
             "boxes:\n  - {at: [10, 10], size: [30, 20], text: Destination address}\n",
             "does not fit its box"),
        ]
        for defect, text, words in cases:
            with self.subTest(defect=defect):
                p, _ = picture(text)
                self.assertTrue(any(words in w for w in p.warnings), p.warnings)


class CommittedPictures(unittest.TestCase):
    def test_committed_pictures_match_their_sources(self):
        runs = [("data/kv", []),
                ("data/pictures/examples-out",
                 ["--out", os.path.join(REPO, "data", "pictures", "examples-out")]
                 + sorted(os.path.join(REPO, "data", "pictures", "examples", n)
                          for n in os.listdir(os.path.join(REPO, "data", "pictures", "examples"))))]
        for folder, args in runs:
            with self.subTest(folder=folder):
                result = run_tool("--check", *args)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
