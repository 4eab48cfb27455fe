#!/usr/bin/env python3
"""Answers that give themselves away, measured on the banks' YAML sources.

A writer's aid beside the bank test that measures the same tells on the
compiled records (tests/banks/answer_tells_test.cpp). It prints, bank by bank,
the figures the test holds to, and with --list the questions that feed them:

  tools/answer_tells.py                 every bank's figures
  tools/answer_tells.py --list RGT_MPLS_1 [--from 1 --to 102]

Lengths are those of the text with HTML tags and entities taken out.
"""
import argparse
import glob
import math
import os
import re
import sys

import yaml

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
MARKERS = {"xxsim", "xxxdnd", "xxxmssim", "xxxmssim2", "winsim"}
TAG = re.compile(r"<[^>]*>")
ENTITY = re.compile(r"&(#[0-9]+|#x[0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);")
ORDINAL = (r"first|second|third|fourth|fifth|sixth|last|1st|2nd|3rd|4th|5th|6th")
THING = r"(answer|option|choice|listing|configuration|statement)s?"
PLACE = re.compile(
    r"\b(the|an?)\s+(" + ORDINAL + r")\s+(" + THING + r")\b"
    r"|\b(answer|option|choice)\s+\(?(?-i:([A-F]|[a-f](?=[,.;:)]|$)))\)?(?![\w'])",
    re.IGNORECASE)
# An answer pointed at by its number: "Answer 1", "choice 2", "listing 3"
# ("path-option 1" or "option 82" are not).
BY_NUMBER = re.compile(r"(?<![\w-])(answer|option|choice|listing)s?\s+#?\(?[1-9]\)?(?![\w'])", re.IGNORECASE)
CHOOSE_ALL = re.compile(r"choose all that apply", re.IGNORECASE)
CONTENT_WORD = re.compile(r"[a-z0-9][a-z0-9_-]{3,}")
STOP_WORDS = frozenset((
    "which what that this with from have does when where there their they them then than these those would "
    "could should about into only also used uses using each other more most some such your after before being "
    "been were will shall must following true false command commands").split())


def plain(text):
    return ENTITY.sub("", TAG.sub("", text or ""))


def load(module):
    folder = os.path.join(ROOT, "banks", module)
    questions = []
    for path in sorted(glob.glob(os.path.join(folder, "questions-*.yaml"))):
        with open(path, encoding="utf-8") as f:
            for q in yaml.safe_load(f) or []:
                q["_file"] = os.path.basename(path)
                questions.append(q)
    return questions


def content_words(text):
    return set(CONTENT_WORD.findall(plain(text).lower())) - STOP_WORDS


def echo_of(stem, opts):
    """The index of the one option that shares the most content words with the stem, or None."""
    words = content_words(stem)
    shared = [len(content_words(t) & words) for t, _ in opts]
    best = max(shared)
    return shared.index(best) if best >= 1 and shared.count(best) == 1 else None


def true_false_key(q):
    """'true' or 'false' for a question whose options are just True and False, else None."""
    opts = options(q)
    if sorted(" ".join(plain(t).split()).lower() for t, _ in opts) != ["false", "true"]:
        return None
    keys = [plain(t).strip().lower() for t, m in opts if m]
    return keys[0] if len(keys) == 1 else None


def options(q):
    """(text, marked) of every slot that holds a text."""
    out = []
    for a in q.get("answers") or []:
        text = a.get("text") or ""
        if text.strip():
            out.append((text, bool(a.get("correct"))))
    return out


def is_exercise(q):
    diagrams = q.get("diagrams") or []
    first = diagrams[0] if diagrams else ""
    return (first or "").strip() in MARKERS


def shared_text_pairs(module):
    """Pairs that the bank's row table or shape file lets share their question text."""
    out = set()
    shape = os.path.join(ROOT, "banks", module, "shape.yaml")
    if os.path.exists(shape):
        with open(shape, encoding="utf-8") as f:
            for group in (yaml.safe_load(f) or {}).get("same_text") or []:
                out.update((a, b) for a in group for b in group if a < b)
    path = os.path.join(ROOT, "tests", "banks", "shapes", module + ".tsv")
    if not os.path.exists(path):
        return out
    with open(path, encoding="utf-8") as f:
        for line in list(f)[1:]:
            cells = line.rstrip("\n").split("\t")
            if len(cells) < 16 or "question text" not in cells[15]:
                continue
            q = int(cells[0])
            for other in re.findall(r"\bQ(\d+)\b", cells[15]):
                out.add((min(q, int(other)), max(q, int(other))))
    return out


def measure(questions, shared=frozenset()):
    single = []  # (number, key length, distractor lengths)
    multi = []   # (number, marked lengths, unmarked lengths)
    choose_all, by_place, seen = [], [], {}
    echo = []    # (number, the echoing option is the key, number of distractors)
    true_false = []  # (number, "true" or "false")
    duplicates = []
    for q in questions:
        n = q["number"]
        opts = options(q)
        marks = [t for t, m in opts if m]
        if CHOOSE_ALL.search(plain(q.get("text"))) and len(marks) < 2:
            choose_all.append(n)
        for pattern in (PLACE, BY_NUMBER):
            for m in pattern.finditer(plain(q.get("explanation"))):
                by_place.append((n, m.group(0)))
        if true_false_key(q):
            true_false.append((n, true_false_key(q)))
        key = (" ".join(plain(q.get("text")).lower().split()),
               tuple(sorted(" ".join(plain(t).lower().split()) for t in marks)))
        if not is_exercise(q) and marks:
            if key in seen and (seen[key], n) not in shared:
                duplicates.append((seen[key], n))
            else:
                seen[key] = n
        if is_exercise(q):
            continue
        lengths = [(len(plain(t)), m) for t, m in opts]
        if len(marks) == 1 and len(opts) >= 3:
            k = next(l for l, m in lengths if m)
            single.append((n, k, [l for l, m in lengths if not m]))
            at = echo_of(q.get("text"), opts)
            if at is not None:
                echo.append((n, opts[at][1], len(opts) - 1))
        elif len(marks) >= 2 and len(opts) > len(marks):
            multi.append((n, [l for l, m in lengths if m], [l for l, m in lengths if not m]))
    return single, multi, choose_all, by_place, duplicates, echo, true_false


def figures(single, multi):
    key_long = key_short = d_long = d_short = 0.0
    wide = []
    for n, k, ds in single:
        every = [k] + ds
        if all(k > d for d in ds):
            key_long += 1
        if all(k < d for d in ds):
            key_short += 1
        d_long += sum(1 for i, d in enumerate(ds) if all(d > o for j, o in enumerate(every) if j != i + 1)) / len(ds)
        d_short += sum(1 for i, d in enumerate(ds) if all(d < o for j, o in enumerate(every) if j != i + 1)) / len(ds)
        if k >= 1.5 * max(ds):
            wide.append(n)
    observed = expected = 0.0
    for n, ks, ds in multi:
        if min(ks) > max(ds):
            observed += 1
        expected += 1 / math.comb(len(ks) + len(ds), len(ks))
    return {
        "single": len(single),
        "longest": key_long / d_long if d_long else 0.0,
        "shortest": key_short / d_short if d_short else 0.0,
        "wide": wide,
        "multi_observed": observed,
        "multi_expected": expected,
    }


def echo_figures(echo):
    """(questions, key count, distractor count): the stem-echo measure."""
    key = sum(1 for _, is_key, _ in echo if is_key)
    distractor = sum(1 / d for _, is_key, d in echo if not is_key)
    return len(echo), key, distractor


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", metavar="BANK")
    parser.add_argument("--from", dest="first", type=int, default=1)
    parser.add_argument("--to", dest="last", type=int, default=10 ** 6)
    args = parser.parse_args()
    modules = [args.list] if args.list else sorted(
        os.path.basename(os.path.dirname(p)) for p in glob.glob(os.path.join(ROOT, "banks", "*", "questions-*.yaml")))
    modules = sorted(set(modules))
    for module in modules:
        single, multi, choose_all, by_place, duplicates, echo, true_false = measure(
            load(module), shared_text_pairs(module))
        f = figures(single, multi)
        e_n, e_key, e_dis = echo_figures(echo)
        trues = sum(1 for _, k in true_false if k == "true")
        ratio = f["multi_observed"] / f["multi_expected"] if f["multi_expected"] else 0.0
        print(f"{module}: {f['single']} single-answer; key longest {f['longest']:.2f}x (0.70-1.30), "
              f"shortest {f['shortest']:.2f}x (0.70-1.30); key >= 1.5x longest distractor {len(f['wide'])} "
              f"({100 * len(f['wide']) / max(1, f['single']):.1f}%, <= 3%); multi-answer longest "
              f"{f['multi_observed']:.0f} against {f['multi_expected']:.1f} by chance ({ratio:.2f}x); "
              f"duplicates {len(duplicates)}; choose-all with one mark {len(choose_all)}; by place {len(by_place)}; "
              f"stem echo {e_key} key against {e_dis:.2f} distractor in {e_n} "
              f"({e_key / e_dis if e_dis else 0:.2f}x, <= 1.5); True/False keyed True {trues} of {len(true_false)} "
              f"(each value <= 2/3)")
        if not args.list:
            continue
        inside = lambda n: args.first <= n <= args.last
        r = figures([x for x in single if inside(x[0])], [x for x in multi if inside(x[0])])
        print(f"  questions {args.first}-{min(args.last, max(q[0] for q in single))}: {r['single']} single-answer; "
              f"key longest {r['longest']:.2f}x, shortest {r['shortest']:.2f}x, key >= 1.5x {len(r['wide'])}; "
              f"multi-answer longest {r['multi_observed']:.0f} against {r['multi_expected']:.1f} by chance")
        for n, k, ds in single:
            if not inside(n):
                continue
            tells = []
            if all(k > d for d in ds):
                tells.append("key longest")
            if k >= 1.5 * max(ds):
                tells.append("key >= 1.5x longest distractor")
            if all(k < d for d in ds):
                tells.append("key shortest")
            if tells:
                print(f"  Q{n} single: {', '.join(tells)} (key {k}, distractors {ds})")
        for n, is_key, _ in echo:
            if inside(n):
                print(f"  Q{n} stem echo: the option that alone shares the most stem words is "
                      f"{'the key' if is_key else 'a distractor'}")
        for n, k in true_false:
            if inside(n):
                print(f"  Q{n} True/False: keyed {k}")
        for n, ks, ds in multi:
            if inside(n) and min(ks) > max(ds):
                print(f"  Q{n} multi: the marked answers are the longest (marked {ks}, others {ds})")
        for a, b in duplicates:
            if inside(a) or inside(b):
                print(f"  Q{a}/Q{b}: same text and same key")
        for n in choose_all:
            if inside(n):
                print(f"  Q{n}: 'Choose all that apply' with fewer than two marks")
        for n, words in by_place:
            if inside(n):
                print(f"  Q{n}: explanation names an answer by its place or number: '{words}'")


if __name__ == "__main__":
    sys.exit(main())
