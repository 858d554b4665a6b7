#!/usr/bin/env python3
"""Measures how well quirewell-outline imports a PDF's printed table of contents.

The bookmarks a PDF already has are the reference; the outline that
`import-text --contents-pages auto` reads from its contents pages is compared with them. With
--headings, the outline `headings` suggests from the document's headings is, by the same measures.

  bench/contents_accuracy.py [--tool PATH] [--json OUT.json] [-j N] [--timeout S] [--headings]
                             FILE.pdf ...
  bench/contents_accuracy.py --list FILES.txt
  bench/contents_accuracy.py --self-test
"""
import argparse
import concurrent.futures
import json
import re
import subprocess
import sys
import tempfile
import time
import unicodedata
from pathlib import Path

DEFAULT_TOOL = Path(__file__).resolve().parent.parent / "build/bench/src/cli/quirewell-outline"

NUMBERING = re.compile(r"""
    \s*(?:
        (?i:(?:chapter|appendix|part|section|book|§)\s*(?:\d+|[ivxlcdm]+|[a-z]))(?:\.\d+)*\.?
      | \d+(?:\.\d+)*\.?        # 1  1.2.3  2.
      | [A-Z](?:\.\d+)+\.?      # A.1  B.2.3
      | [A-Z]\.                 # A.
      | [A-Z](?=\s+[A-Z])       # A Copying (a texinfo appendix as its bookmark names it)
      | [IVXLCDM]+\.            # IV.
    )(?![^\W_])                 # so that "3D printing" keeps its 3
    """, re.X)


def normalise(title):
    """The key titles are matched by: no numbering, case, punctuation or spaces."""
    text = unicodedata.normalize("NFKC", title)
    found = NUMBERING.match(text)
    rest = text[found.end():] if found else text
    # A title that is only a number ("Chapter 3") keeps it, else every chapter would be ignored.
    if any(c.isalnum() for c in rest):
        text = rest
    # Spaces go too: text read from a printed page gains and loses them.
    return "".join(c for c in text.casefold() if c.isalnum())


class Node:
    def __init__(self, key, page, parent, depth):
        self.key, self.page, self.parent, self.depth = key, page, parent, depth


def flatten(outline):
    """Preorder list of Nodes; an item with an empty key is left out and its children move up."""
    nodes = []

    def walk(items, parent, depth):
        for item in items:
            key = normalise(item.get("title") or "")
            page = item.get("page")
            page = page if isinstance(page, int) else None
            if key:
                nodes.append(Node(key, page, parent, depth))
                walk(item.get("children") or [], len(nodes) - 1, depth + 1)
            else:
                walk(item.get("children") or [], parent, depth)

    walk(outline, None, 0)
    return nodes


def match(reference, imported):
    """One-to-one pairs {imported index: reference index} in document order: a longest
    common subsequence of the keys, and among those the one with the most equal pages."""
    # difflib pairs the longest run first, which can skip a repeated title that a true LCS keeps.
    both = {n.key for n in imported} & {n.key for n in reference}
    a = [k for k, n in enumerate(imported) if n.key in both]
    b = [k for k, n in enumerate(reference) if n.key in both]
    width, unit = len(b) + 1, min(len(a), len(b)) + 1  # one more pair outweighs any page bonus
    moves = bytearray((len(a) + 1) * width)  # 1 pair, 2 skip imported, 0 skip reference
    prev = [0] * width
    for i, ia in enumerate(a, 1):
        cur = [0] * width
        key, page = imported[ia].key, imported[ia].page
        for j, rb in enumerate(b, 1):
            best, move = prev[j], 2
            if cur[j - 1] > best:
                best, move = cur[j - 1], 0
            if reference[rb].key == key:
                paired = prev[j - 1] + unit + (page is not None and page == reference[rb].page)
                if paired > best:
                    best, move = paired, 1
            cur[j], moves[i * width + j] = best, move
        prev = cur
    pairs, i, j = {}, len(a), len(b)
    while i and j:
        move = moves[i * width + j]
        if move == 1:
            pairs[a[i - 1]] = b[j - 1]
        i, j = (i - (move != 0), j - (move != 2))
    return pairs


def wrappers(reference, matched):
    """Unmatched bookmarks above every matched one, such as the document's title."""
    common = None
    for r in matched:
        chain, k = [], reference[r].parent
        while k is not None:
            chain.append(k)
            k = reference[k].parent
        chain.reverse()
        common = chain if common is None else [a for a, b in zip(common, chain) if a == b]
    return {a for a in common or [] if a not in matched}


def score(reference_outline, imported_outline):
    """The counts for one file: outlines as show prints them."""
    ref, imp = flatten(reference_outline), flatten(imported_outline)
    pairs = match(ref, imp)
    matched = set(pairs.values())
    wrapping = wrappers(ref, matched)
    page_ok = nesting_ok = 0
    for i, r in pairs.items():
        if imp[i].page is not None and imp[i].page == ref[r].page:
            page_ok += 1
        ip, rp = imp[i].parent, ref[r].parent
        if rp in wrapping:
            rp = None
        if ip is None and rp is None or ip is not None and rp is not None and pairs.get(ip) == rp:
            nesting_ok += 1
    if matched:
        deepest = max(ref[r].depth for r in matched)
        shown = sum(1 for k, n in enumerate(ref) if n.depth <= deepest and k not in wrapping)
    else:
        # Nothing came in: the contents shows at least the top level.
        shown = sum(1 for n in ref if n.parent is None)
    return {"imported": len(imp), "reference": len(ref), "matched": len(pairs),
            "pageOk": page_ok, "nestingOk": nesting_ok, "shown": shown}


def ratios(c):
    def share(a, b):
        return a / b if b else None
    return {"titlesAndPages": share(c["pageOk"], c["imported"]),
            "nesting": share(c["nestingOk"], c["matched"]),
            "extra": share(c["imported"] - c["matched"], c["imported"]),
            "coverage": share(c["matched"], c["shown"])}


COUNTS = ("imported", "reference", "matched", "pageOk", "nestingOk", "shown")


class Failure(Exception):
    pass


def run(tool, args, deadline):
    left = deadline - time.monotonic()
    if left <= 0:
        raise subprocess.TimeoutExpired(tool, 0)
    return subprocess.run([str(tool), *args], capture_output=True, timeout=left)


def last_line(data):
    lines = [line.strip() for line in data.decode("utf-8", "replace").splitlines() if line.strip()]
    return lines[-1] if lines else ""


def show(tool, pdf, deadline):
    done = run(tool, ["show", pdf], deadline)
    if done.returncode != 0:
        raise Failure(f"show failed: {last_line(done.stderr)}")
    return json.loads(done.stdout.decode("utf-8")).get("outline") or []


def measure(tool, pdf, timeout, headings=False):
    result = {"file": pdf, "status": "ok", "message": ""}
    deadline = time.monotonic() + timeout
    try:
        reference = show(tool, pdf, deadline)
        if not flatten(reference):
            return {**result, "status": "no bookmarks"}
        with tempfile.TemporaryDirectory(prefix="contents-accuracy-") as folder:
            out = str(Path(folder) / "imported.pdf")
            args = (["headings", pdf, "-o", out] if headings else
                    ["import-text", pdf, "--contents-pages", "auto", "-o", out, "--lenient"])
            done = run(tool, args, deadline)
            if done.returncode != 0:
                return {**result, "status": "no contents", "message": last_line(done.stderr)}
            imported = show(tool, out, deadline)
    except subprocess.TimeoutExpired:
        return {**result, "status": "error", "message": f"timed out after {timeout:g} s"}
    except (Failure, OSError, ValueError) as error:
        return {**result, "status": "error", "message": str(error)}
    counts = score(reference, imported)
    return {**result, **counts, **ratios(counts)}


def percent(x):
    return "-" if x is None else f"{100 * x:.1f}%"


def row(name, c, r):
    name = name if len(name) <= 40 else name[:39] + "…"
    return (f"{name:<40} {c['imported']:>8} {c['reference']:>9} {percent(r['titlesAndPages']):>12}"
            f" {percent(r['nesting']):>8} {percent(r['extra']):>7} {percent(r['coverage']):>8}")


def report(results):
    measured = [r for r in results if r["status"] == "ok"]
    print(f"{'file':<40} {'imported':>8} {'reference':>9} {'titles+pages':>12}"
          f" {'nesting':>8} {'extra':>7} {'coverage':>8}")
    for r in measured:
        print(row(Path(r["file"]).name, r, r))
    totals = {k: sum(r[k] for r in measured) for k in COUNTS}
    totals.update(ratios(totals), files=len(measured))
    print(row(f"total ({len(measured)} files)", totals, totals))
    for title, status in (("No contents found", "no contents"),
                          ("No bookmarks to compare with", "no bookmarks"), ("Failed", "error")):
        listed = [r for r in results if r["status"] == status]
        if listed:
            print(f"\n{title} ({len(listed)}):")
            for r in listed:
                print(f"  {r['file']}" + (f": {r['message']}" if r["message"] else ""))
    return totals


def _item(title, page, *children):
    return {"title": title, "page": page, "children": list(children)}


def self_test():
    B = _item  # a bookmark or imported item
    keys = {"1 Introduction": "introduction", "1.2.3. Setting up": "settingup",
            "A.1 Tables": "tables", "IV. Results": "results", "Chapter 3: The Storm": "thestorm",
            "Appendix B Sources": "sources", "Part II – Advanced": "advanced", "§ 2 Scope": "scope",
            "Chapter 3": "chapter3", "3D Printing": "3dprinting", "Partition Tables": "partitiontables",
            "Ｆｕｌｌ  Width": "fullwidth", "…": ""}
    cases = [
        ("wrapper top bookmark",
         [B("Widgets: A Guide", 1, B("1 Introduction", 3), B("2 Methods", 5, B("2.1 Setup", 6)),
            B("3 Results", 9))],
         [B("Introduction", 3), B("Methods", 5, B("2.1. Setup", 6)), B("Results", 9)],
         dict(imported=4, reference=5, matched=4, pageOk=4, nestingOk=4, shown=4)),
        ("repeated Introduction",
         [B("Part I", 1, B("Introduction", 2), B("Basics", 3)),
          B("Part II", 10, B("Introduction", 11), B("Advanced", 12))],
         [B("Part I", 1, B("Introduction", 2)),
          B("Part II", 10, B("Introduction", 11), B("Advanced", 12))],
         dict(imported=5, reference=6, matched=5, pageOk=5, nestingOk=5, shown=6)),
        ("repeated titles, first run cut short",
         [B("Introduction", 2), B("Basics", 3), B("Introduction", 11), B("Basics", 12)],
         [B("Introduction", 2), B("Introduction", 11), B("Basics", 12)],
         dict(imported=3, reference=4, matched=3, pageOk=3, nestingOk=3, shown=4)),
        ("wrong page, deeper bookmarks not shown",
         [B("Preface", 1), B("Background", 4, B("Scope", 5)), B("Summary", 7)],
         [B("Preface", 1), B("Background", 5), B("Summary", 7)],
         dict(imported=3, reference=4, matched=3, pageOk=2, nestingOk=3, shown=3)),
        ("extra running head",
         [B("Introduction", 1), B("Methods", 4)],
         [B("Widgets: A Guide", 7), B("Introduction", 1), B("Methods", 4)],
         dict(imported=3, reference=2, matched=2, pageOk=2, nestingOk=2, shown=2)),
        ("missing entry",
         [B("Introduction", 1), B("Methods", 4, B("Setup", 5), B("Tools", 6)), B("Results", 8)],
         [B("Introduction", 1), B("Methods", 4, B("Setup", 5)), B("Results", 8)],
         dict(imported=4, reference=5, matched=4, pageOk=4, nestingOk=4, shown=5)),
        ("wrong nesting",
         [B("Introduction", 1), B("Methods", 4, B("Setup", 5))],
         [B("Introduction", 1), B("Methods", 4), B("Setup", 5)],
         dict(imported=3, reference=3, matched=3, pageOk=3, nestingOk=2, shown=3)),
    ]
    failures = 0
    for title, key in keys.items():
        if normalise(title) != key:
            failures += 1
            print(f"FAIL normalise({title!r}) = {normalise(title)!r}, expected {key!r}")
    for name, reference, imported, expected in cases:
        got = score(reference, imported)
        ok = got == expected
        failures += not ok
        print(f"{'ok  ' if ok else 'FAIL'} {name}: {got}"
              + ("" if ok else f", expected {expected}"))
    wrapper = ratios(score(*cases[0][1:3]))
    if wrapper != {"titlesAndPages": 1.0, "nesting": 1.0, "extra": 0.0, "coverage": 1.0}:
        failures += 1
        print(f"FAIL wrapper ratios: {wrapper}")
    print("self-test passed" if not failures else f"self-test: {failures} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("files", nargs="*", help="PDF files")
    parser.add_argument("--list", help="a file with one PDF path a line")
    parser.add_argument("--tool", default=str(DEFAULT_TOOL), help="quirewell-outline to run")
    parser.add_argument("--json", help="also write the per-file figures here")
    parser.add_argument("-j", type=int, default=2, help="files measured at once (2)")
    parser.add_argument("--timeout", type=float, default=120, help="seconds a file may take (120)")
    parser.add_argument("--self-test", action="store_true", help="check the matching and figures")
    parser.add_argument("--headings", action="store_true",
                        help="score the outline suggested from the headings instead")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    files = list(args.files)
    if args.list:
        lines = Path(args.list).read_text(encoding="utf-8").splitlines()
        files += [line.strip() for line in lines if line.strip() and not line.startswith("#")]
    if not files:
        parser.error("no PDF files given")
    if not Path(args.tool).is_file():
        parser.error(f"no tool at {args.tool}: build it or give --tool")
    files = [str(Path(f).resolve()) for f in files]  # a name starting with "-" is not an option
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.j)) as pool:
        futures = [pool.submit(measure, args.tool, f, args.timeout, args.headings)
                   for f in files]
        for done, future in enumerate(futures, 1):
            results.append(future.result())
            print(f"[{done}/{len(files)}] {Path(files[done - 1]).name}: {results[-1]['status']}",
                  file=sys.stderr)
    totals = report(results)
    if args.json:
        Path(args.json).write_text(json.dumps({"files": results, "total": totals}, indent=1) + "\n",
                                   encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
