#!/usr/bin/python3
"""Draws the question banks' pictures (network diagrams, frame formats,
tables) from short YAML descriptions.

    tools/draw_pictures.py [--check] [--out DIR] [SOURCE.yaml ...]

Each source data/pictures/<name>.yaml becomes data/kv/<name>, in the format
that <name>'s extension gives (.png, .gif, .jpg/.jpeg, any letter case).
With no sources every data/pictures/*.yaml is drawn; subfolders are left
alone. --check draws into a temporary folder and lists the pictures that
differ from, or are missing in, the output folder. --out names another
output folder (the examples go to data/pictures/examples-out/).

The description format is in data/pictures/README.md. The same source gives
the same bytes on every run: nothing depends on the time, the text layout
engine or the order of a dictionary.

Exit status: 0 all well; 1 --check found pictures that differ or are
missing; 2 a source is malformed or a picture could not be written.
"""

import argparse
import difflib
import filecmp
import io
import math
import os
import sys
import tempfile
from dataclasses import dataclass, field

try:
    import yaml
    from PIL import Image, ImageColor, ImageDraw, ImageFont
except ImportError as missing:
    sys.stderr.write(f"draw_pictures: the Python module '{missing.name}' is missing; "
                     "run tools/install-deps.sh\n")
    sys.exit(2)

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIR = os.path.join(REPO, "data", "pictures")
OUTPUT_DIR = os.path.join(REPO, "data", "kv")

# Shapes are drawn SS times larger and scaled down (antialiasing); text is
# drawn afterwards at the final size, so that it stays hinted and crisp.
SS = 4
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
FONT_FILES = {(False, False): "DejaVuSans.ttf", (True, False): "DejaVuSans-Bold.ttf",
              (False, True): "DejaVuSansMono.ttf", (True, True): "DejaVuSansMono-Bold.ttf"}
FORMATS = {".png": "PNG", ".gif": "GIF", ".jpg": "JPEG", ".jpeg": "JPEG"}

DEFAULT_SIZE = (640, 420)
MAX_SIDE = 2000      # the drawing canvas is SS x SS times larger
LABEL_SIZE = 13      # node labels (bold) and free texts
SMALL_SIZE = 12      # notes, link and arrow labels
TITLE_SIZE = 16

BLUE = {"top": "#5c9ad6", "front": "#2766ad", "side": "#1a4c86", "line": "#0d2f57"}
GREY = {"top": "#eef0f3", "front": "#cfd4db", "side": "#aab1bb", "line": "#474e57"}
BRICK = {"top": "#e09a7a", "front": "#c2532f", "side": "#8e3b20", "line": "#5a230f"}
SCREEN = "#3f86cf"
WHITE = "#ffffff"
LED = "#36c24a"

# Link kinds: width, colour, dash pattern (on, off) or None, mark in the middle.
LINKS = {
    "ethernet": (2.0, "#1e1e1e", None, None),
    "serial": (2.0, "#1e1e1e", None, "zigzag"),
    "dashed": (2.0, "#1e1e1e", (8, 5), None),
    "wan": (3.0, "#a31c1c", None, None),
    "crossover": (2.0, "#1e1e1e", None, "cross"),
    "console": (1.5, "#1f7fc4", (2, 3), None),
    "trunk": (4.5, "#1e1e1e", None, None),
}
MARK_REACH = {None: 0, "zigzag": 11, "cross": 7}


class SourceError(Exception):
    """A malformed source; the message names the file, the line (0: none) and
    the place in the file."""

    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: error: {message}" if line
                         else f"{path}: error: {message}")


class ToolError(Exception):
    """Something outside the sources is wrong (a font file, an output folder)."""


# ---------------------------------------------------------------- reading

class Map(dict):
    """A YAML mapping that remembers the line it starts on."""
    line = 0


class Seq(list):
    """A YAML list that remembers the line it starts on."""
    line = 0


class _Loader(yaml.BaseLoader):
    """Keeps every scalar as the text written (no 1.1-style guessing that turns
    "NO" into false or "010" into 8) and rejects a key given twice."""


def _construct_map(loader, node):
    result = Map()
    result.line = node.start_mark.line + 1
    for key_node, value_node in node.value:
        key = loader.construct_object(key_node, deep=True)
        if not isinstance(key, str):
            raise SourceError(loader.source_name, key_node.start_mark.line + 1,
                              "a key must be a plain name")
        if key in result:
            raise SourceError(loader.source_name, key_node.start_mark.line + 1,
                              f"'{key}' is given twice")
        result[key] = loader.construct_object(value_node, deep=True)
    return result


def _construct_seq(loader, node):
    result = Seq(loader.construct_object(child, deep=True) for child in node.value)
    result.line = node.start_mark.line + 1
    return result


_Loader.add_constructor("tag:yaml.org,2002:map", _construct_map)
_Loader.add_constructor("tag:yaml.org,2002:seq", _construct_seq)


def load_source(path):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise SourceError(path, 0, f"cannot read: {e.strerror}") from None
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise SourceError(path, 0, f"not UTF-8 text (byte {e.start})") from None
    loader = _Loader(text)
    loader.source_name = path
    try:
        doc = loader.get_single_data()
    except yaml.MarkedYAMLError as e:
        mark = e.problem_mark or e.context_mark
        raise SourceError(path, mark.line + 1 if mark else 0,
                          f"not valid YAML: {e.problem or e.context}") from None
    except yaml.YAMLError as e:
        raise SourceError(path, 0, f"not valid YAML: {e}") from None
    finally:
        loader.dispose()
    if doc is None or doc == "":
        raise SourceError(path, 0, "the file describes nothing")
    if not isinstance(doc, Map):
        raise SourceError(path, 1, "the file must be a mapping of keys such as "
                          "size, title, nodes, links")
    return doc


_MISSING = object()
_TRUE = {"true", "yes", "on"}
_FALSE = {"false", "no", "off"}


class Fields:
    """Reads the values of one mapping; every error names file, line and place."""

    def __init__(self, path, m, where, known, required=(), line=0):
        self.path, self.where = path, where
        if not isinstance(m, Map):
            raise SourceError(path, line, f"{where}: must be a mapping like "
                              f"{{key: value, ...}}, not {describe(m)}")
        self.m, self.line = m, m.line
        for key in m:
            if key not in known:
                hint = difflib.get_close_matches(key, known, 1)
                extra = (f"did you mean '{hint[0]}'?" if hint
                         else "known keys: " + ", ".join(sorted(known)))
                self.fail(f"unknown key '{key}' ({extra})")
        for key in required:
            if key not in m:
                self.fail(f"'{key}' is missing")

    def fail(self, message):
        raise SourceError(self.path, self.line, f"{self.where}: {message}")

    def has(self, key):
        return key in self.m

    def _raw(self, key, default):
        if key not in self.m:
            if default is _MISSING:
                self.fail(f"'{key}' is missing")
            return _MISSING
        return self.m[key]

    def text(self, key, default=""):
        v = self._raw(key, default)
        if v is _MISSING:
            return default
        if not isinstance(v, str):
            self.fail(f"'{key}' must be a text, not {describe(v)}")
        return clean_text(v)

    def _list(self, key, example):
        """The list under key; [] when it is absent or empty."""
        v = self.m.get(key, "")
        if v == "":
            return []
        if not isinstance(v, list):
            self.fail(f"'{key}' must be a list {example}")
        return v

    def texts(self, key):
        """A list of texts, or one text."""
        v = self.m.get(key)
        if isinstance(v, str) and v:
            return [clean_text(v)]
        v = self._list(key, 'of texts like ["a", "b"]')
        if not all(isinstance(t, str) for t in v):
            self.fail(f"'{key}' must be a list of texts like [\"a\", \"b\"]")
        return [clean_text(t) for t in v]

    def number(self, key, default=_MISSING, low=None, high=None, value=None):
        v = self._raw(key, default) if value is None else value
        if v is _MISSING:
            return default
        n = parse_number(v)
        if n is None:
            self.fail(f"'{key}' must be a number, not {describe(v)}")
        if (low is not None and n < low) or (high is not None and n > high):
            self.fail(f"'{key}' must be between {low:g} and {high:g}, not {n:g}")
        return n

    def pair(self, key, default=_MISSING, low=-10000, high=10000, value=None, what="[x, y]"):
        v = self._raw(key, default) if value is None else value
        if v is _MISSING:
            return default
        if not isinstance(v, list) or len(v) != 2:
            self.fail(f"'{key}' must be two numbers {what}, not {describe(v)}")
        nums = [parse_number(x) for x in v]
        if None in nums:
            self.fail(f"'{key}' must be two numbers {what}, not {describe(v)}")
        if any(n < low or n > high for n in nums):
            self.fail(f"'{key}' numbers must be between {low:g} and {high:g}")
        return tuple(nums)

    def points(self, key):
        return [self.pair(key, value=p)
                for p in self._list(key, "of points like [[100, 50], [200, 50]]")]

    def flag(self, key, default=False):
        v = self._raw(key, default)
        if v is _MISSING:
            return default
        if isinstance(v, str) and v.lower() in _TRUE:
            return True
        if isinstance(v, str) and v.lower() in _FALSE:
            return False
        self.fail(f"'{key}' must be true or false, not {describe(v)}")

    def color(self, key, default):
        v = self._raw(key, default)
        if v is _MISSING:
            return default
        if isinstance(v, str) and v.lower() == "none":
            return None
        try:
            if isinstance(v, str):
                return ImageColor.getrgb(v)
        except ValueError:
            pass
        self.fail(f"'{key}' must be a colour name or \"#rrggbb\", not {describe(v)}")

    def choice(self, key, choices, default):
        v = self._raw(key, default)
        if v is _MISSING:
            return default
        if v not in choices:
            hint = difflib.get_close_matches(str(v), choices, 1)
            extra = f" (did you mean '{hint[0]}'?)" if hint else ""
            self.fail(f"'{key}' must be one of {', '.join(choices)}, not {describe(v)}{extra}")
        return v

    def items(self, key):
        """The entries of a list-valued key, each with its place for messages."""
        v = self._list(key, "(entries starting with '- ')")
        line = getattr(v, "line", self.line)
        return [(f"{key}[{i}]", item, line) for i, item in enumerate(v)]


def describe(v):
    """A value as written, for messages."""
    def show(x):
        if isinstance(x, dict):
            return "{" + ", ".join(f"{k}: {show(y)}" for k, y in x.items()) + "}"
        if isinstance(x, list):
            return "[" + ", ".join(show(y) for y in x) + "]"
        return str(x)
    text = show(v)
    return f"'{text if len(text) <= 60 else text[:57] + '...'}'"


def parse_number(v):
    if not isinstance(v, str):
        return None
    try:
        n = float(v)
    except ValueError:
        return None
    return n if math.isfinite(n) else None


def clean_text(t):
    """Line breaks: a real one, or "\\n" written in an unquoted or single-quoted
    text, where YAML keeps it as two characters."""
    return t.replace("\r\n", "\n").replace("\r", "\n").replace("\\n", "\n").replace("\t", "    ")


# ---------------------------------------------------------------- model

@dataclass
class Block:
    """Lines of text in one or more fonts, placed by its top-left corner."""
    pieces: list            # (font, colour, [lines])
    align: str = "left"
    x: float = 0
    y: float = 0
    w: float = 0
    h: float = 0
    backing: tuple = None   # colour painted behind the text
    what: str = ""          # names the block in warnings

    def __post_init__(self):
        self.w = math.ceil(max((f.getlength(ln) for f, _, lines in self.pieces for ln in lines),
                               default=0))
        self.h = sum(line_height(f) * len(lines) for f, _, lines in self.pieces)

    def rect(self):
        return (self.x, self.y, self.x + self.w, self.y + self.h)

    def place_centre(self, cx, cy):
        self.x, self.y = round(cx - self.w / 2), round(cy - self.h / 2)


@dataclass
class Node:
    id: str
    type: str
    x: float
    y: float
    label: str
    notes: list
    label_side: str
    scale: float
    size: tuple = None
    # filled in when laid out
    ox: int = 0
    oy: int = 0
    mask: object = None     # the icon's silhouette, SS times larger
    layer: object = None
    box: tuple = (0, 0, 0, 0)
    inner: list = field(default_factory=list)   # texts drawn on the icon


@dataclass
class Link:
    a: str
    b: str
    type: str
    label: str
    from_label: str
    to_label: str
    via: list
    offset: float
    flip: bool
    color: tuple
    label_at: tuple
    from_label_at: tuple
    to_label_at: tuple
    where: str
    path: list = None       # from icon edge to icon edge, bends included


_fonts = {}


def font(size, bold=False, mono=False):
    key = (size, bold, mono)
    if key not in _fonts:
        path = os.path.join(FONT_DIR, FONT_FILES[(bold, mono)])
        if not os.path.exists(path):
            raise ToolError(f"the font {path} is missing; run tools/install-deps.sh")
        basic = getattr(ImageFont, "Layout", ImageFont).BASIC if hasattr(ImageFont, "Layout") \
            else ImageFont.LAYOUT_BASIC
        _fonts[key] = ImageFont.truetype(path, size, layout_engine=basic)
    return _fonts[key]


def line_height(f):
    ascent, descent = f.getmetrics()
    return ascent + descent


# ---------------------------------------------------------------- geometry

def unit(dx, dy):
    length = math.hypot(dx, dy)
    return (dx / length, dy / length) if length > 1e-9 else (1.0, 0.0)


def side_normal(ux, uy, flip=False):
    """The normal that points above a mostly level line, or right of a mostly
    upright one (the other way when flipped)."""
    nx, ny = -uy, ux
    if abs(ux) >= abs(uy):
        if ny > 0:
            nx, ny = -nx, -ny
    elif nx < 0:
        nx, ny = -nx, -ny
    return (-nx, -ny) if flip else (nx, ny)


def overlaps(r, s):
    return r[0] < s[2] and s[0] < r[2] and r[1] < s[3] and s[1] < r[3]


def segment_hits(p, q, r):
    """Whether segment p-q passes through rectangle r (Liang-Barsky)."""
    t0, t1 = 0.0, 1.0
    dx, dy = q[0] - p[0], q[1] - p[1]
    for edge_p, edge_q in ((-dx, p[0] - r[0]), (dx, r[2] - p[0]),
                           (-dy, p[1] - r[1]), (dy, r[3] - p[1])):
        if abs(edge_p) < 1e-12:
            if edge_q < 0:
                return False
            continue
        t = edge_q / edge_p
        if edge_p < 0:
            t0 = max(t0, t)
        else:
            t1 = min(t1, t)
        if t0 > t1:
            return False
    return True


def inflate(r, d):
    return (r[0] - d, r[1] - d, r[2] + d, r[3] + d)


def polyline_segments(pts):
    return list(zip(pts, pts[1:]))


def longest_segment(pts):
    return max(range(len(pts) - 1),
               key=lambda i: (math.dist(pts[i], pts[i + 1]), -i))


# ---------------------------------------------------------------- icons

class Pen:
    """Draws in icon units on a layer SS times larger (k = SS x the node's scale)."""

    def __init__(self, img, k):
        self.d = ImageDraw.Draw(img)
        self.k = k

    def pt(self, p):
        return (p[0] * self.k, p[1] * self.k)

    def width(self, w):
        return max(1, round(w * self.k))

    def poly(self, pts, fill=None, outline=None, width=1.0):
        q = [self.pt(p) for p in pts]
        if fill:
            self.d.polygon(q, fill=fill)
        if outline:
            self.d.line(q + [q[0], q[1]], fill=outline, width=self.width(width), joint="curve")

    def rect(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], fill, outline, width)

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1.0):
        self.d.ellipse([*self.pt((x0, y0)), *self.pt((x1, y1))], fill=fill, outline=outline,
                       width=self.width(width) if outline else 0)

    def line(self, pts, colour, width=1.0):
        self.d.line([self.pt(p) for p in pts], fill=colour, width=self.width(width),
                    joint="curve")

    def arc(self, x0, y0, x1, y1, start, end, colour, width=1.0):
        self.d.arc([*self.pt((x0, y0)), *self.pt((x1, y1))], start, end, fill=colour,
                   width=self.width(width))


def arrow_shape(p, q, shaft, head_len, head_half, both=False):
    """Outline of a solid arrow from p to q (heads at both ends when both)."""
    ux, uy = unit(q[0] - p[0], q[1] - p[1])
    nx, ny = -uy, ux
    s = shaft / 2

    def head(tip, sign):
        bx, by = tip[0] - sign * ux * head_len, tip[1] - sign * uy * head_len
        sx, sy, hx, hy = nx * s * sign, ny * s * sign, nx * head_half * sign, ny * head_half * sign
        return [(bx + sx, by + sy), (bx + hx, by + hy), tip, (bx - hx, by - hy), (bx - sx, by - sy)]

    end = head(q, 1)
    if both:
        return end + head(p, -1)
    return end + [(p[0] - nx * s, p[1] - ny * s), (p[0] + nx * s, p[1] + ny * s)]


def box3d(pen, x0, y0, x1, y1, dx, dy, colours, depth):
    """A box seen from above and right: front, top and side faces. Returns the
    mapping from flat top-face units (x along the front, y into the depth,
    both in icon units, depth long) to icon units."""
    fx1, fy0 = x1 - dx, y0 + dy
    line = colours["line"]
    pen.poly([(x0, fy0), (x0 + dx, y0), (x1, y0), (fx1, fy0)], colours["top"], line)
    pen.poly([(fx1, fy0), (x1, y0), (x1, y1 - dy), (fx1, y1)], colours["side"], line)
    pen.poly([(x0, fy0), (fx1, fy0), (fx1, y1), (x0, y1)], colours["front"], line)
    return lambda p: (x0 + p[0] + p[1] * dx / depth, fy0 - p[1] * dy / depth)


def on_face(pen, face, shape, colour=WHITE):
    pen.poly([face(p) for p in shape], colour)


def x_arrows(radius, cx, cy):
    """Four arrows on the diagonals, two pointing in and two out (router top)."""
    r1, r2 = 0.16 * radius, 0.86 * radius
    shapes = []
    for i, (sx, sy) in enumerate(((1, -1), (-1, 1), (-1, -1), (1, 1))):
        c = math.sqrt(0.5)
        inner = (cx + sx * c * r1, cy + sy * c * r1)
        outer = (cx + sx * c * r2, cy + sy * c * r2)
        p, q = (inner, outer) if i < 2 else (outer, inner)
        shapes.append(arrow_shape(p, q, 0.17 * radius, 0.36 * radius, 0.22 * radius))
    return shapes


def icon_router(pen, w, h):
    eh, m = 20, 0.8
    c = BLUE
    pen.ellipse(m, h - eh - m, w - m, h - m, c["front"], c["line"], 1.2)
    pen.rect(m, eh / 2, w - m, h - m - eh / 2, c["front"])
    pen.line([(m + 0.6, eh / 2), (m + 0.6, h - m - eh / 2)], c["line"], 1.2)
    pen.line([(w - m - 0.6, eh / 2), (w - m - 0.6, h - m - eh / 2)], c["line"], 1.2)
    pen.ellipse(m, m, w - m, eh, c["top"], c["line"], 1.2)
    r = (w - 2 * m) / 2
    squash = (eh - m) / (w - 2 * m)
    for shape in x_arrows(r, 0, 0):
        pen.poly([(w / 2 + x, (eh + m) / 2 + y * squash) for x, y in shape], WHITE)


def icon_switch(pen, w, h):
    depth = 30
    face = box3d(pen, 0.8, 0.8, w - 0.8, h - 0.8, 12, 13, BLUE, depth)
    fw = w - 1.6 - 12
    for y, outward in ((0.74 * depth, True), (0.28 * depth, False)):
        left = (0.47 * fw, y), (0.05 * fw, y)
        right = (0.53 * fw, y), (0.95 * fw, y)
        if not outward:
            left, right = left[::-1], right[::-1]
        on_face(pen, face, arrow_shape(*left, 3.4, 7, 5))
        on_face(pen, face, arrow_shape(*right, 3.4, 7, 5))


def icon_multilayer_switch(pen, w, h):
    depth = 40
    face = box3d(pen, 0.8, 0.8, w - 0.8, h - 0.8, 14, 14, BLUE, depth)
    fw = w - 1.6 - 14
    for shape in x_arrows(depth / 2 - 1, fw / 2, depth / 2):
        on_face(pen, face, shape)


def _flat_box(pen, w, h, colours=BLUE, dx=10, dy=10, depth=24):
    face = box3d(pen, 0.8, 0.8, w - 0.8, h - 0.8, dx, dy, colours, depth)
    return face, w - 1.6 - dx, depth


def icon_hub(pen, w, h):
    face, fw, depth = _flat_box(pen, w, h)
    on_face(pen, face, arrow_shape((0.08 * fw, depth / 2), (0.92 * fw, depth / 2), 3.4, 7, 5.2,
                                   both=True))


def icon_bridge(pen, w, h):
    face, fw, depth = _flat_box(pen, w, h)
    on_face(pen, face, arrow_shape((0.12 * fw, 0.72 * depth), (0.88 * fw, 0.72 * depth), 3.2, 7, 5))
    on_face(pen, face, arrow_shape((0.88 * fw, 0.28 * depth), (0.12 * fw, 0.28 * depth), 3.2, 7, 5))


def icon_access_server(pen, w, h):
    face, fw, depth = _flat_box(pen, w, h)
    on_face(pen, face, arrow_shape((0.9 * fw, depth / 2), (0.1 * fw, depth / 2), 3.4, 7, 5.2))
    front_top, front_bottom = 11, h - 0.8
    y0 = front_top + (front_bottom - front_top) / 2 - 2
    for i in range(7):
        x = 5 + i * (fw - 8) / 7
        pen.rect(x, y0, x + 3.6, y0 + 4, WHITE)


def icon_modem(pen, w, h):
    face, fw, depth = _flat_box(pen, w, h, GREY, 6, 6, 16)
    y = 6 + (h - 6) / 2
    for i in range(4):
        x = 6 + i * 6
        pen.ellipse(x, y - 1.6, x + 3.2, y + 1.6, LED if i < 3 else "#e0a020")


def icon_csu(pen, w, h):
    _flat_box(pen, w, h, GREY, 6, 6, 16)


def icon_firewall(pen, w, h):
    dx, dy = 8, 7
    box3d(pen, 0.8, 0.8, w - 0.8, h - 0.8, dx, dy, BRICK, 20)
    x0, x1, y0, y1 = 0.8, w - 0.8 - dx, 0.8 + dy, h - 0.8
    rows = 4
    mortar = "#f3dccd"
    rh = (y1 - y0) / rows
    for i in range(1, rows):
        pen.line([(x0 + 0.8, y0 + i * rh), (x1 - 0.8, y0 + i * rh)], mortar, 1.2)
    brick = (x1 - x0) / 3
    for i in range(rows):
        start = x0 + (brick / 2 if i % 2 else brick)
        x = start
        while x < x1 - 2:
            pen.line([(x, y0 + i * rh + 0.8), (x, y0 + (i + 1) * rh - 0.8)], mortar, 1.2)
            x += brick


def icon_host(pen, w, h):
    c = GREY
    pen.rect(4, 0.8, w - 4, 29, c["front"], c["line"], 1.2)
    pen.rect(7.5, 4, w - 7.5, 25.5, SCREEN, c["line"], 0.8)
    pen.poly([(w / 2 - 4, 29), (w / 2 + 4, 29), (w / 2 + 6, 34), (w / 2 - 6, 34)],
             c["side"], c["line"])
    pen.poly([(5, 36), (w - 5, 36), (w - 0.8, h - 0.8), (0.8, h - 0.8)], c["front"], c["line"], 1.2)
    for i in range(1, 3):
        y = 36 + i * (h - 37) / 3
        pen.line([(4.5 - i * 1.2, y), (w - 4.5 + i * 1.2, y)], c["side"], 0.8)


def icon_server(pen, w, h):
    c = GREY
    pen.rect(2, 0.8, w - 2, h - 0.8, c["front"], c["line"], 1.2)
    pen.rect(2, 0.8, w - 2, 6, c["top"], c["line"], 1.2)
    for y in (10, 17, 24):
        pen.rect(6, y, w - 6, y + 4.5, "#8b939e", c["line"], 0.6)
    for y in (32, 35, 38):
        pen.line([(8, y), (w - 8, y)], c["side"], 0.8)
    pen.ellipse(w - 10, h - 6.5, w - 7, h - 3.5, LED)


def icon_laptop(pen, w, h):
    c = GREY
    pen.rect(6, 0.8, w - 6, 25, "#4a525c", c["line"], 1.2)
    pen.rect(8.5, 3.2, w - 8.5, 22.5, SCREEN)
    pen.poly([(6, 25), (w - 6, 25), (w - 0.8, h - 3), (0.8, h - 3)], c["front"], c["line"], 1.2)
    pen.rect(0.8, h - 3, w - 0.8, h - 0.8, c["side"], c["line"], 1.0)
    pen.poly([(w / 2 - 6, 29), (w / 2 + 6, 29), (w / 2 + 6.5, 31), (w / 2 - 6.5, 31)], c["side"])


def icon_printer(pen, w, h):
    c = GREY
    pen.rect(12, 0.8, w - 12, 13, WHITE, c["line"], 1.0)
    pen.poly([(5, 9), (w - 5, 9), (w - 0.8, 16), (0.8, 16)], c["top"], c["line"], 1.2)
    pen.rect(0.8, 16, w - 0.8, 29, c["front"], c["line"], 1.2)
    pen.rect(8, 21, w - 8, 24, "#5b636d")
    pen.poly([(10, 23), (w - 10, 23), (w - 8, h - 0.8), (8, h - 0.8)], WHITE, c["line"], 1.0)
    for y in (27, 30):
        pen.line([(13, y), (w - 13, y)], "#9aa2ac", 0.8)
    pen.ellipse(w - 7, 18, w - 4, 21, LED)


def icon_phone(pen, w, h):
    c = GREY
    pen.poly([(5, 12), (w - 5, 12), (w - 0.8, h - 0.8), (0.8, h - 0.8)], "#596270", "#262b31", 1.2)
    pen.ellipse(1, 2, 13, 13, "#3a4048", "#262b31", 1.0)
    pen.ellipse(w - 13, 2, w - 1, 13, "#3a4048", "#262b31", 1.0)
    pen.rect(6, 2.2, w - 6, 9, "#3a4048")
    pen.line([(6, 2.6), (w - 6, 2.6)], "#262b31", 1.0)
    pen.rect(6, 16, 19, 23, "#bcd5ec", "#262b31", 0.8)
    for row in range(3):
        for col in range(3):
            x, y = 24 + col * 5.2, 15.5 + row * 5
            pen.rect(x, y, x + 3.4, y + 3.2, c["top"])


def icon_wireless_ap(pen, w, h):
    c = BLUE
    eh, top = 12, 20
    pen.ellipse(3, h - eh - 0.8, w - 3, h - 0.8, c["front"], c["line"], 1.2)
    pen.rect(3, top + eh / 2, w - 3, h - 0.8 - eh / 2, c["front"])
    pen.line([(3.6, top + eh / 2), (3.6, h - 0.8 - eh / 2)], c["line"], 1.2)
    pen.line([(w - 3.6, top + eh / 2), (w - 3.6, h - 0.8 - eh / 2)], c["line"], 1.2)
    pen.ellipse(3, top, w - 3, top + eh, c["top"], c["line"], 1.2)
    cx, cy = w / 2, top + 3
    for r in (6, 11.5, 17):
        pen.arc(cx - r, cy - r, cx + r, cy + r, 222, 318, c["front"], 2.2)
    pen.ellipse(cx - 2.2, cy - 2.2, cx + 2.2, cy + 2.2, c["front"])


CLOUD_PUFFS = (  # centre x, centre y, radius x, radius y, as parts of the box
    (0.50, 0.58, 0.40, 0.33), (0.28, 0.40, 0.19, 0.27), (0.52, 0.30, 0.22, 0.27),
    (0.74, 0.40, 0.19, 0.25), (0.17, 0.62, 0.15, 0.22), (0.84, 0.62, 0.15, 0.22),
    (0.36, 0.74, 0.20, 0.21), (0.64, 0.74, 0.20, 0.21))


def icon_cloud(pen, w, h):
    line, fill = "#4d6384", "#f2f6fb"
    border = 1.4
    for cx, cy, rx, ry in CLOUD_PUFFS:
        pen.ellipse(cx * w - rx * w, cy * h - ry * h, cx * w + rx * w, cy * h + ry * h, line)
    for cx, cy, rx, ry in CLOUD_PUFFS:
        pen.ellipse(cx * w - rx * w + border, cy * h - ry * h + border,
                    cx * w + rx * w - border, cy * h + ry * h - border, fill)


# Icon kinds: drawing function, width and height in icon units.
ICONS = {
    "router": (icon_router, 58, 38),
    "switch": (icon_switch, 64, 36),
    "hub": (icon_hub, 62, 24),
    "bridge": (icon_bridge, 62, 24),
    "host": (icon_host, 46, 44),
    "server": (icon_server, 34, 48),
    "laptop": (icon_laptop, 50, 36),
    "printer": (icon_printer, 48, 36),
    "firewall": (icon_firewall, 50, 40),
    "cloud": (icon_cloud, 140, 80),
    "modem": (icon_modem, 46, 20),
    "csu": (icon_csu, 70, 22),
    "phone": (icon_phone, 44, 34),
    "access-server": (icon_access_server, 64, 26),
    "multilayer-switch": (icon_multilayer_switch, 54, 50),
    "wireless-ap": (icon_wireless_ap, 52, 40),
    "text": (None, 0, 0),
}


# ---------------------------------------------------------------- the picture

class Picture:
    """One source, parsed and checked; draw() lays it out and paints it."""

    def __init__(self, path, doc):
        self.path = path
        top = Fields(path, doc, "picture",
                     ("size", "title", "description", "background", "nodes", "links", "texts",
                      "boxes", "tables", "arrows"))
        self.w, self.h = (int(round(v)) for v in top.pair("size", DEFAULT_SIZE, 16, MAX_SIDE,
                                                            what="[width, height]"))
        self.title = top.text("title")
        # What the picture shows, in words: a screen reader speaks it in place of the picture.
        self.description = " ".join(top.text("description").split())
        self.background = top.color("background", (255, 255, 255)) or (255, 255, 255)
        self.nodes = {}
        for where, item, line in top.items("nodes"):
            node = self._node(where, item, line)
            self.nodes[node.id] = node
        self.links = [self._link(where, item, line) for where, item, line in top.items("links")]
        self.texts = [self._text(where, item, line) for where, item, line in top.items("texts")]
        self.boxes = []
        for where, item, line in top.items("boxes"):
            self.boxes.append(self._box(where, item, line))
        self.tables = [self._table(where, item, line) for where, item, line in top.items("tables")]
        self.arrows = [self._arrow(where, item, line) for where, item, line in top.items("arrows")]
        self.warnings = []

    # -- reading the parts

    def _node(self, where, item, line):
        probe = item.get("id") if isinstance(item, Map) else None
        if isinstance(probe, str):
            where = f"{where} ({probe})"
        f = Fields(self.path, item, where,
                   ("id", "type", "at", "label", "notes", "label_side", "scale", "size"),
                   ("id", "type", "at"), line=line)
        node_id = f.text("id")
        if not node_id.strip():
            f.fail("'id' must not be empty")
        if node_id in self.nodes:
            f.fail(f"the id '{node_id}' is used by another node already")
        kind = f.choice("type", list(ICONS), None)
        x, y = f.pair("at")
        label = f.text("label", node_id)
        if kind == "text" and not label.strip():
            f.fail("a text node needs a label")
        size = None
        if f.has("size"):
            if kind != "cloud":
                f.fail("'size' is for clouds; other icons take 'scale'")
            size = f.pair("size", low=20, high=4000, what="[width, height]")
        return Node(node_id, kind, x, y, label, f.texts("notes"),
                    f.choice("label_side", ["auto", "below", "above", "left", "right"], "auto"),
                    f.number("scale", 1.0, 0.3, 4.0), size)

    def _link(self, where, item, line):
        f = Fields(self.path, item, where,
                   ("from", "to", "type", "label", "from_label", "to_label", "via", "offset",
                    "flip", "color", "label_at", "from_label_at", "to_label_at"),
                   ("from", "to"), line=line)
        a, b = f.text("from"), f.text("to")
        for end in (a, b):
            if end not in self.nodes:
                hint = difflib.get_close_matches(end, list(self.nodes), 1)
                extra = f" (did you mean '{hint[0]}'?)" if hint else ""
                f.fail(f"no node has the id '{end}'{extra}")
        if a == b:
            f.fail("a link needs two different nodes")
        kind = f.choice("type", list(LINKS), "ethernet")
        return Link(a, b, kind, f.text("label"), f.text("from_label"), f.text("to_label"),
                    f.points("via"), f.number("offset", 0.0, -100, 100), f.flag("flip"),
                    f.color("color", None), f.pair("label_at", None),
                    f.pair("from_label_at", None), f.pair("to_label_at", None),
                    f"{where} ({a}-{b})")

    def _text(self, where, item, line):
        f = Fields(self.path, item, where,
                   ("at", "text", "size", "bold", "color", "align", "mono"), ("at", "text"),
                   line=line)
        x, y = f.pair("at")
        align = f.choice("align", ["left", "center", "right"], "left")
        block = Block([(font(int(f.number("size", LABEL_SIZE, 6, 72)), f.flag("bold"),
                             f.flag("mono")),
                        f.color("color", (0, 0, 0)) or (0, 0, 0), f.text("text").split("\n"))],
                      align)
        block.x = round({"left": x, "center": x - block.w / 2, "right": x - block.w}[align])
        block.y = round(y)
        return block

    def _box(self, where, item, line):
        f = Fields(self.path, item, where,
                   ("at", "size", "text", "fill", "border", "color", "text_size", "bold",
                    "align", "mono"), ("size",), line=line)
        prev = self.boxes[-1] if self.boxes else None
        if f.has("at"):
            x, y = f.pair("at")
        elif prev:
            x, y = prev["x"] + prev["w"], prev["y"]
        else:
            f.fail("the first box needs 'at' (later boxes without it follow the one before)")
        size = f.m["size"]
        if isinstance(size, list) and len(size) == 1 and prev:
            w, h = f.number("size", value=size[0], low=1, high=4000), prev["h"]
        else:
            w, h = f.pair("size", low=1, high=4000, what="[width, height] (or [width] to "
                                                          "keep the height of the box before)")
        return {"x": round(x), "y": round(y), "w": round(w), "h": round(h),
                "fill": f.color("fill", None), "border": f.color("border", (0, 0, 0)),
                "align": f.choice("align", ["left", "center", "right"], "center"),
                "block": Block([(font(int(f.number("text_size", LABEL_SIZE, 6, 72)),
                                      f.flag("bold"), f.flag("mono")),
                                 f.color("color", (0, 0, 0)) or (0, 0, 0),
                                 f.text("text").split("\n"))])}

    def _table(self, where, item, line):
        f = Fields(self.path, item, where,
                   ("at", "columns", "header", "rows", "text_size", "mono", "align",
                    "header_fill", "fill", "border"), ("at", "columns"), line=line)
        x, y = f.pair("at")
        raw_cols = f.m["columns"]
        if not isinstance(raw_cols, list) or not raw_cols:
            f.fail("'columns' must be a list of column widths like [120, 80]")
        cols = [round(f.number("columns", value=c, low=4, high=4000)) for c in raw_cols]
        header = f.texts("header")
        if header and len(header) != len(cols):
            f.fail(f"'header' has {len(header)} cells for {len(cols)} columns")
        rows = []
        for i, (_, row, _) in enumerate(f.items("rows")):
            if not isinstance(row, list) or not all(isinstance(c, str) for c in row):
                f.fail(f"rows[{i}] must be a list of texts like [\"A\", \"10.1.1.5\"]")
            if len(row) != len(cols):
                f.fail(f"rows[{i}] has {len(row)} cells for {len(cols)} columns")
            rows.append([clean_text(c) for c in row])
        if not rows and not header:
            f.fail("a table needs a header or rows")
        aligns = ["left", "center", "right"]
        raw_align = f.m.get("align", "left")
        if isinstance(raw_align, list):
            if len(raw_align) != len(cols) or any(a not in aligns for a in raw_align):
                f.fail(f"'align' must be one of {', '.join(aligns)}, or a list of "
                       f"{len(cols)} of them (one a column)")
            align = list(raw_align)
        else:
            align = [f.choice("align", aligns, "left")] * len(cols)
        size = int(f.number("text_size", LABEL_SIZE, 6, 72))
        mono = f.flag("mono")
        return {"x": round(x), "y": round(y), "cols": cols, "header": header, "rows": rows,
                "align": align, "font": font(size, False, mono), "bold": font(size, True, mono),
                "header_fill": f.color("header_fill", (0xe4, 0xe8, 0xee)),
                "fill": f.color("fill", None), "border": f.color("border", (0x50, 0x50, 0x50))}

    def _arrow(self, where, item, line):
        f = Fields(self.path, item, where,
                   ("from", "to", "label", "dashed", "color", "both", "width"), ("from", "to"),
                   line=line)
        p, q = f.pair("from"), f.pair("to")
        if math.dist(p, q) < 4:
            f.fail("'from' and 'to' are too close to draw an arrow")
        return {"p": p, "q": q, "label": f.text("label"), "dashed": f.flag("dashed"),
                "color": f.color("color", (0, 0, 0)) or (0, 0, 0), "both": f.flag("both"),
                "width": f.number("width", 2.0, 0.5, 10), "where": where}

    # -- laying out

    def draw(self):
        for node in self.nodes.values():
            self._make_icon(node)
        for link in self.links:
            self._route(link)
        self.placed = []            # text blocks placed so far (obstacles)
        self.fixed_rects = ([n.box for n in self.nodes.values()]
                            + [b.rect() for b in self.texts]
                            + [(b["x"], b["y"], b["x"] + b["w"], b["y"] + b["h"])
                               for b in self.boxes]
                            + [self._table_rect(t) for t in self.tables])
        self.title_block = None
        if self.title:
            self.title_block = Block([(font(TITLE_SIZE, True), (0, 0, 0), self.title.split("\n"))])
            self.title_block.x, self.title_block.y = 12, 8
            self.fixed_rects.append(self.title_block.rect())
        self.segments = [s for link in self.links for s in polyline_segments(link.drawn)]
        self.segments += [(a["p"], a["q"]) for a in self.arrows]
        node_blocks = [self._place_node_label(n) for n in self.nodes.values()]
        link_blocks = [b for link in self.links for b in self._place_link_labels(link)]
        arrow_blocks = [self._place_arrow_label(a) for a in self.arrows]

        hi = Image.new("RGB", (self.w * SS, self.h * SS), self.background)
        d = ImageDraw.Draw(hi)
        for box in self.boxes:
            self._paint_box(d, box)
        for table in self.tables:
            self._paint_table_grid(d, table)
        for link in self.links:
            self._paint_link(d, link)
        for node in self.nodes.values():
            if node.layer is not None:
                hi.paste(node.layer, (node.ox * SS, node.oy * SS), node.layer)
        for arrow in self.arrows:
            self._paint_arrow(d, arrow)
        img = hi.reduce(SS)

        d = ImageDraw.Draw(img)
        blocks = [b["block"] for b in self.boxes]
        for table in self.tables:
            blocks += self._table_blocks(table)
        blocks += self.texts
        for b in self.texts:
            if b.x < 0 or b.y < 0 or b.x + b.w > self.w or b.y + b.h > self.h:
                self.warnings.append(f"the text '{b.pieces[0][2][0]}' runs off the picture")
        if self.title_block:
            blocks.append(self.title_block)
        for node in self.nodes.values():
            blocks += node.inner
        blocks += [b for b in node_blocks + link_blocks + arrow_blocks if b]
        for block in blocks:
            paint_block(d, block)
        return img

    def _make_icon(self, node):
        draw, iw, ih = ICONS[node.type]
        if node.type == "text":
            block = self._node_block(node, "center", with_label=True)
            block.place_centre(node.x, node.y)
            node.inner.append(block)
            node.box = inflate(block.rect(), 3)
            node.ox, node.oy = math.floor(node.box[0]), math.floor(node.box[1])
            w, h = math.ceil(node.box[2]) - node.ox, math.ceil(node.box[3]) - node.oy
            node.mask = Image.new("L", (w * SS, h * SS), 255)
            return
        if node.type == "cloud":
            iw, ih = node.size or (iw, ih)
            inner = Block([(font(LABEL_SIZE, True), (0, 0, 0), node.label.split("\n"))], "center")
            if not node.size:   # wide enough for its label
                iw = max(iw, inner.w / 0.62)
                ih = max(ih, inner.h / 0.5)
        w, h = round(iw * node.scale), round(ih * node.scale)
        node.ox, node.oy = round(node.x - w / 2), round(node.y - h / 2)
        layer = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        draw(Pen(layer, SS * w / iw), iw, ih)
        node.layer = layer
        node.mask = layer.getchannel("A")
        bbox = node.mask.getbbox() or (0, 0, w * SS, h * SS)
        node.box = (node.ox + bbox[0] / SS, node.oy + bbox[1] / SS,
                    node.ox + bbox[2] / SS, node.oy + bbox[3] / SS)
        if node.type == "cloud" and node.label:
            inner.place_centre(node.x, node.y)
            node.inner.append(inner)
        if node.type == "csu":
            tag = Block([(font(max(7, round(9 * node.scale)), True), (0x22, 0x27, 0x2e),
                          ["CSU/DSU"])], "center")
            front_top = node.oy + 6 * h / ih
            tag.place_centre(node.ox + (w - 6 * w / iw) / 2, (front_top + node.oy + h) / 2)
            node.inner.append(tag)
        if not (0 <= node.box[0] and node.box[2] <= self.w and 0 <= node.box[1]
                and node.box[3] <= self.h):
            self.warnings.append(f"node '{node.id}' runs off the picture")

    def _edge(self, node, origin, toward):
        """The point where a line from origin (inside the icon) toward a target
        leaves the icon's silhouette for the last time."""
        ux, uy = unit(toward[0] - origin[0], toward[1] - origin[1])
        pixels = node.mask.load()
        mw, mh = node.mask.size
        x0, y0 = (origin[0] - node.ox) * SS, (origin[1] - node.oy) * SS
        limit = math.dist(origin, toward) * SS
        best, t = 0.0, 0.0
        while t <= limit:
            x, y = x0 + ux * t, y0 + uy * t
            if not (0 <= x < mw and 0 <= y < mh):
                break
            if pixels[int(x), int(y)]:
                best = t
            t += 0.5
        return (origin[0] + ux * best / SS, origin[1] + uy * best / SS)

    def _route(self, link):
        a, b = self.nodes[link.a], self.nodes[link.b]
        ca, cb = (a.x, a.y), (b.x, b.y)
        if link.offset and not link.via:
            ux, uy = unit(cb[0] - ca[0], cb[1] - ca[1])
            nx, ny = side_normal(ux, uy)
            ca = (ca[0] + nx * link.offset, ca[1] + ny * link.offset)
            cb = (cb[0] + nx * link.offset, cb[1] + ny * link.offset)
        first = link.via[0] if link.via else cb
        last = link.via[-1] if link.via else ca
        start, end = self._edge(a, ca, first), self._edge(b, cb, last)
        link.path = [start, *link.via, end]
        width, _, _, mark = LINKS[link.type]
        # the drawn line reaches a little into the icons, which are painted over it
        reach = 1.5 + width / 2
        s_u = unit(link.path[1][0] - start[0], link.path[1][1] - start[1])
        e_u = unit(end[0] - link.path[-2][0], end[1] - link.path[-2][1])
        drawn = [(start[0] - s_u[0] * reach, start[1] - s_u[1] * reach), *link.path[1:-1],
                 (end[0] + e_u[0] * reach, end[1] + e_u[1] * reach)]
        link.marks = []
        if mark:
            i = longest_segment(link.path)
            p, q = link.path[i], link.path[i + 1]
            if math.dist(p, q) >= 34:
                ux, uy = unit(q[0] - p[0], q[1] - p[1])
                nx, ny = side_normal(ux, uy)
                mx, my = (p[0] + q[0]) / 2, (p[1] + q[1]) / 2

                def at(along, across):
                    return (mx + ux * along + nx * across, my + uy * along + ny * across)

                if mark == "zigzag":
                    drawn[i + 1:i + 1] = [at(-11, 0), at(3.5, 9), at(-3.5, -9), at(11, 0)]
                else:
                    link.marks = [[at(-5, -6), at(5, 6)], [at(-5, 6), at(5, -6)]]
        link.drawn = drawn

    # -- placing labels

    def _conflicts(self, rect):
        n = 0
        for r in self.fixed_rects:
            if overlaps(rect, r):
                n += 1
        for b in self.placed:
            if overlaps(rect, inflate(b.rect(), 1)):
                n += 1
        grown = inflate(rect, 1.5)
        for s in self.segments:
            if segment_hits(s[0], s[1], grown):
                n += 1
        if rect[0] < 0 or rect[1] < 0 or rect[2] > self.w or rect[3] > self.h:
            n += 2
        return n

    def _choose(self, candidates):
        """Takes the first (block, centre) candidate that touches nothing, or
        else the one that touches least; places its block and remembers it."""
        best, best_n = None, None
        for block, centre in candidates:
            block.place_centre(*centre)
            n = self._conflicts(block.rect())
            if best_n is None or n < best_n:
                best, best_n = (block, centre), n
            if n == 0:
                break
        block, centre = best
        block.place_centre(*centre)
        if best_n:
            self.warnings.append(f"{block.what} overlaps other parts of the picture or runs "
                                 "off it; move things apart or give its place")
        self.placed.append(block)
        return block

    def _node_block(self, node, align, with_label):
        pieces = []
        if with_label and node.label:
            pieces.append((font(LABEL_SIZE, True), (0, 0, 0), node.label.split("\n")))
        if node.notes:
            pieces.append((font(SMALL_SIZE), (0x1a, 0x1a, 0x1a),
                           [ln for note in node.notes for ln in note.split("\n")]))
        return Block(pieces, align, what=f"the label of node '{node.id}'") if pieces else None

    def _place_node_label(self, node):
        if node.type == "text":
            self.placed.append(node.inner[0])
            return None
        order = ["below", "above", "right", "left"] if node.label_side == "auto" \
            else [node.label_side]
        x0, y0, x1, y1 = node.box
        candidates = []
        for side in order:
            align = {"right": "left", "left": "right"}.get(side, "center")
            block = self._node_block(node, align, node.type != "cloud")
            if block is None:
                return None
            candidates.append((block, {"below": (node.x, y1 + 2 + block.h / 2),
                                       "above": (node.x, y0 - 2 - block.h / 2),
                                       "right": (x1 + 5 + block.w / 2, node.y),
                                       "left": (x0 - 5 - block.w / 2, node.y)}[side]))
        return self._choose(candidates)

    def _label_block(self, text, what):
        return Block([(font(SMALL_SIZE), (0x10, 0x10, 0x10), text.split("\n"))], "center",
                     backing=self.background, what=what)

    def _along_candidates(self, p, q, block, reach, flip, positions):
        """Centres beside segment p-q: for each wanted side, at each distance
        along the segment from p."""
        ux, uy = unit(q[0] - p[0], q[1] - p[1])
        out = []
        for side_flip in (flip, not flip):
            nx, ny = side_normal(ux, uy, side_flip)
            across = abs(nx) * block.w / 2 + abs(ny) * block.h / 2 + reach
            out += [(block, (p[0] + ux * s + nx * across, p[1] + uy * s + ny * across))
                    for s in positions]
        return out

    def _place_link_labels(self, link):
        width = LINKS[link.type][0]
        out = []
        if link.label:
            block = self._label_block(link.label, f"the label of link {link.where}")
            if link.label_at:
                block.place_centre(*link.label_at)
                self.placed.append(block)
            else:
                i = longest_segment(link.path)
                p, q = link.path[i], link.path[i + 1]
                reach = width / 2 + 3 + MARK_REACH[LINKS[link.type][3]]
                self._choose(self._along_candidates(p, q, block, reach, not link.flip,
                                                    around_middle(math.dist(p, q))))
            out.append(block)
        for text, at, p, q, name in ((link.from_label, link.from_label_at, link.path[0],
                                      link.path[1], "from_label"),
                                     (link.to_label, link.to_label_at, link.path[-1],
                                      link.path[-2], "to_label")):
            if not text:
                continue
            block = self._label_block(text, f"the {name} of link {link.where}")
            if at:
                block.place_centre(*at)
                self.placed.append(block)
            else:
                ux, uy = unit(q[0] - p[0], q[1] - p[1])
                clear = abs(ux) * block.w / 2 + abs(uy) * block.h / 2 + 4
                length = math.dist(p, q)
                positions = [clear + k * 4 for k in range(0, 60) if clear + k * 4 <= length - clear]
                # the side is taken from the link's own direction, so that both
                # end labels lie on the same side of a straight link
                d = (link.path[-1][0] - link.path[0][0], link.path[-1][1] - link.path[0][1])
                lu = unit(*d)
                n_link = side_normal(*lu, link.flip)
                n_here = side_normal(ux, uy)
                flip = (n_here[0] * n_link[0] + n_here[1] * n_link[1]) < 0
                self._choose(self._along_candidates(p, q, block, width / 2 + 3, flip,
                                                    positions or [clear]))
            out.append(block)
        return out

    def _place_arrow_label(self, arrow):
        if not arrow["label"]:
            return None
        block = self._label_block(arrow["label"], f"the label of {arrow['where']}")
        p, q = arrow["p"], arrow["q"]
        return self._choose(self._along_candidates(p, q, block, arrow["width"] / 2 + 3, False,
                                                   around_middle(math.dist(p, q))))

    # -- painting (shapes at SS times the size)

    def _table_rect(self, t):
        heights = self._row_heights(t)
        return (t["x"], t["y"], t["x"] + sum(t["cols"]), t["y"] + sum(heights))

    def _row_heights(self, t):
        lh = line_height(t["font"])
        rows = ([t["header"]] if t["header"] else []) + t["rows"]
        return [max(len(c.split("\n")) for c in row) * lh + 8 for row in rows]

    def _paint_box(self, d, box):
        x0, y0, x1, y1 = box["x"], box["y"], box["x"] + box["w"], box["y"] + box["h"]
        if box["fill"]:
            pixel_rect(d, x0, y0, x1, y1, box["fill"])
        if box["border"]:
            pixel_frame(d, x0, y0, x1, y1, box["border"])
        block = box["block"]
        pad = 6
        block.x = {"left": x0 + pad, "center": round((x0 + x1 + 1 - block.w) / 2),
                   "right": x1 - pad - block.w}[box["align"]]
        block.align = box["align"]
        block.y = round((y0 + y1 + 1 - block.h) / 2)
        if block.w > box["w"] - 4 or block.h > box["h"]:
            first = block.pieces[0][2][0]
            self.warnings.append(f"the text '{first}...' does not fit its box "
                                 f"({block.w}x{block.h} px in {box['w']}x{box['h']})")

    def _paint_table_grid(self, d, t):
        heights = self._row_heights(t)
        x0, y0 = t["x"], t["y"]
        x1, y1 = x0 + sum(t["cols"]), y0 + sum(heights)
        if t["fill"]:
            pixel_rect(d, x0, y0, x1, y1, t["fill"])
        if t["header"] and t["header_fill"]:
            pixel_rect(d, x0, y0, x1, y0 + heights[0], t["header_fill"])
        if t["border"]:
            y = y0
            for h in heights[:-1]:
                y += h
                pixel_rect(d, x0, y, x1, y, t["border"])
            x = x0
            for w in t["cols"][:-1]:
                x += w
                pixel_rect(d, x, y0, x, y1, t["border"])
            pixel_frame(d, x0, y0, x1, y1, t["border"])

    def _table_blocks(self, t):
        heights = self._row_heights(t)
        rows = (([(t["header"], t["bold"])] if t["header"] else [])
                + [(r, t["font"]) for r in t["rows"]])
        blocks = []
        y = t["y"]
        for (row, f), h in zip(rows, heights):
            x = t["x"]
            for cell, w, align in zip(row, t["cols"], t["align"]):
                b = Block([(f, (0, 0, 0), cell.split("\n"))], align)
                b.x = {"left": x + 6, "center": round(x + (w + 1 - b.w) / 2),
                       "right": x + w - 6 - b.w}[align]
                b.y = round(y + (h + 1 - b.h) / 2)
                if b.w > w - 8:
                    self.warnings.append(f"the table cell '{cell}' is wider than its column "
                                         f"({b.w} px in {w})")
                blocks.append(b)
                x += w
            y += h
        return blocks

    def _paint_link(self, d, link):
        width, colour, dash, _ = LINKS[link.type]
        colour = link.color or colour
        paint_line(d, link.drawn, colour, width, dash)
        for stroke in link.marks:
            paint_line(d, stroke, colour, width, None)

    def _paint_arrow(self, d, arrow):
        p, q, w = arrow["p"], arrow["q"], arrow["width"]
        head_len, head_half = 7 + 2 * w, 3 + 1.5 * w
        ux, uy = unit(q[0] - p[0], q[1] - p[1])
        start = (p[0] + ux * head_len * 0.8, p[1] + uy * head_len * 0.8) if arrow["both"] else p
        end = (q[0] - ux * head_len * 0.8, q[1] - uy * head_len * 0.8)
        paint_line(d, [start, end], arrow["color"], w, (8, 5) if arrow["dashed"] else None)
        heads = [(q, (ux, uy))] + ([(p, (-ux, -uy))] if arrow["both"] else [])
        for tip, (hx, hy) in heads:
            bx, by = tip[0] - hx * head_len, tip[1] - hy * head_len
            tri = [tip, (bx - hy * head_half, by + hx * head_half),
                   (bx + hy * head_half, by - hx * head_half)]
            d.polygon([(x * SS, y * SS) for x, y in tri], fill=arrow["color"])


def around_middle(length, step=8):
    """Distances along a segment: its middle first, then ever further either side."""
    out = [length / 2]
    for k in range(1, int(length / 2 / step) + 1):
        out += [length / 2 + k * step, length / 2 - k * step]
    return out


def pixel_rect(d, x0, y0, x1, y1, colour):
    """Fills the pixels x0..x1, y0..y1 (both ends included) of the large canvas."""
    d.rectangle([x0 * SS, y0 * SS, (x1 + 1) * SS - 1, (y1 + 1) * SS - 1], fill=colour)


def pixel_frame(d, x0, y0, x1, y1, colour):
    for r in ((x0, y0, x1, y0), (x0, y1, x1, y1), (x0, y0, x0, y1), (x1, y0, x1, y1)):
        pixel_rect(d, *r, colour)


def paint_line(d, pts, colour, width, dash):
    w = max(1, round(width * SS))
    if not dash:
        d.line([(x * SS, y * SS) for x, y in pts], fill=colour, width=w, joint="curve")
        return
    on, off = dash
    drawing, left = True, on
    for p, q in polyline_segments(pts):
        length = math.dist(p, q)
        ux, uy = unit(q[0] - p[0], q[1] - p[1])
        t = 0.0
        while t < length - 1e-9:
            step = min(left, length - t)
            if drawing:
                a = (p[0] + ux * t, p[1] + uy * t)
                b = (p[0] + ux * (t + step), p[1] + uy * (t + step))
                d.line([(a[0] * SS, a[1] * SS), (b[0] * SS, b[1] * SS)], fill=colour, width=w)
            t += step
            left -= step
            if left <= 1e-9:
                drawing = not drawing
                left = on if drawing else off


def paint_block(d, block):
    if block.backing is not None:
        d.rectangle([block.x - 2, block.y, block.x + block.w + 1, block.y + block.h - 1],
                    fill=block.backing)
    y = block.y
    for f, colour, lines in block.pieces:
        lh = line_height(f)
        for ln in lines:
            lw = f.getlength(ln)
            x = {"left": block.x, "center": block.x + (block.w - lw) / 2,
                 "right": block.x + block.w - lw}[block.align]
            d.text((round(x), y), ln, font=f, fill=colour)
            y += lh


# ---------------------------------------------------------------- files

def output_name(source):
    base = os.path.basename(source)
    if not base.lower().endswith(".yaml") or len(base) <= 5:
        raise SourceError(source, 0, "a source is named <picture file name>.yaml")
    name = base[:-5]
    fmt = FORMATS.get(os.path.splitext(name.rstrip())[1].lower())
    if fmt is None:
        raise SourceError(source, 0, f"cannot tell the picture's format from '{name}': the "
                          "name must end in .png, .gif, .jpg or .jpeg")
    return name, fmt


def encode(img, fmt):
    buf = io.BytesIO()
    if fmt == "JPEG":
        img.save(buf, "JPEG", quality=90, subsampling=0)
    elif fmt == "GIF":
        (exact_palette(img) or img.quantize(256, method=_enum("Quantize", "MEDIANCUT"),
                                            dither=_enum("Dither", "NONE"))).save(buf, "GIF")
    else:
        (exact_palette(img) or img).save(buf, "PNG", optimize=True)
    return buf.getvalue()


def _enum(group, name):
    holder = getattr(Image, group, Image)
    return getattr(holder, name)


def exact_palette(img):
    """The image as a palette image without any change, when it has at most 256
    colours. (Pillow's quantize to a given palette merges near colours.)"""
    colours = img.getcolors(256)
    if colours is None:
        return None
    colours.sort(key=lambda c: (-c[0], c[1]))
    index = {rgb: i for i, (_, rgb) in enumerate(colours)}
    out = Image.new("P", img.size)
    out.putpalette([v for _, rgb in colours for v in rgb])
    out.putdata([index[rgb] for rgb in img.getdata()])
    return out


def description_name(name):
    """The file beside a picture that holds its description: "<picture file name>.alt.txt"."""
    return name + ".alt.txt"


def draw_source(path):
    """The picture's bytes, its format, the layout warnings and the description file's
    bytes (None when the source has no description)."""
    _, fmt = output_name(path)
    picture = Picture(path, load_source(path))
    img = picture.draw()
    text = (picture.description + "\n").encode("utf-8") if picture.description else None
    return encode(img, fmt), picture.warnings, text


def same_bytes(path, data):
    """Whether the file at path holds data (False where it cannot be read)."""
    try:
        with open(path, "rb") as f:
            return f.read() == data
    except OSError:
        return False


def write_whole(path, data):
    """Writes through a temporary file and a rename; leaves an unchanged file alone."""
    if same_bytes(path, data):
        return False
    folder = os.path.dirname(path) or "."
    fd, tmp = tempfile.mkstemp(dir=folder, prefix=".drawing-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise
    return True


def default_sources():
    if not os.path.isdir(SOURCE_DIR):
        return []
    return [os.path.join(SOURCE_DIR, n) for n in sorted(os.listdir(SOURCE_DIR))
            if n.lower().endswith(".yaml") and os.path.isfile(os.path.join(SOURCE_DIR, n))]


def shown(path):
    rel = os.path.relpath(path)
    return f"'{rel if not rel.startswith('..') else path}'"


def main(argv=None):
    parser = argparse.ArgumentParser(
        description="Draws pictures from their YAML descriptions (see data/pictures/README.md).")
    parser.add_argument("--check", action="store_true",
                        help="draw into a temporary folder and report pictures that differ from "
                             "or are missing in the output folder (exit status 1)")
    parser.add_argument("--out", metavar="DIR", help="output folder (default: data/kv)")
    parser.add_argument("sources", nargs="*", metavar="SOURCE.yaml",
                        help="sources to draw (default: every data/pictures/*.yaml)")
    args = parser.parse_args(argv)
    sources = args.sources or default_sources()
    if not sources:
        print(f"no sources: {shown(SOURCE_DIR)} holds no *.yaml")
        return 0
    out_dir = args.out or OUTPUT_DIR
    failed = differ = written = 0
    with tempfile.TemporaryDirectory(prefix="draw-pictures-") as scratch:
        for source in sources:
            try:
                name, _ = output_name(source)
                data, warnings, text = draw_source(source)
            except (SourceError, ToolError) as e:
                print(e, file=sys.stderr, flush=True)
                failed += 1
                continue
            for w in warnings:
                print(f"{source}: warning: {w}", file=sys.stderr, flush=True)
            target = os.path.join(out_dir, name)
            described = os.path.join(out_dir, description_name(name))
            if args.check:
                drawn = os.path.join(scratch, name)
                with open(drawn, "wb") as f:
                    f.write(data)
                if not os.path.isfile(target):
                    print(f"{shown(target)} is missing (source {shown(source)})")
                    differ += 1
                elif not filecmp.cmp(drawn, target, shallow=False):
                    print(f"{shown(target)} differs from its source {shown(source)}")
                    differ += 1
                elif text is None and os.path.exists(described):
                    print(f"{shown(described)} is left over: its source {shown(source)} has no description")
                    differ += 1
                elif text is not None and not same_bytes(described, text):
                    print(f"{shown(described)} differs from the description in {shown(source)}")
                    differ += 1
                continue
            try:
                os.makedirs(out_dir, exist_ok=True)
                changed = write_whole(target, data)
                if text is not None:
                    changed = write_whole(described, text) or changed
                elif os.path.exists(described):
                    os.unlink(described)
                    changed = True
                if changed:
                    print(f"drew {shown(target)}", flush=True)
                    written += 1
            except OSError as e:
                print(f"cannot write {shown(target)}: {e.strerror}", file=sys.stderr)
                failed += 1
    if args.check:
        good = len(sources) - failed - differ
        print(f"{good} of {len(sources)} pictures match their sources")
    else:
        print(f"{written} of {len(sources)} pictures drawn anew, "
              f"{len(sources) - written - failed} unchanged, {failed} failed")
    if failed:
        return 2
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
