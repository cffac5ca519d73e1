#!/usr/bin/env python3
"""Writes the web app's fonts cut down to the letters its texts use: every text of the product
(its profile, strings and scenes) and of the program's own tables of words (the device's screens,
the phrase tables), with the punctuation, digits and joining marks a text may come to need. The
fonts' layout tables stay whole, so Arabic is still joined and shaped right to left.
Usage: subset_fonts.py PRODUCT_DIR SOURCE_DIR FONT_DIR OUT_DIR FONT..."""
import json
import re
import subprocess
import sys
from pathlib import Path

# Besides what the texts hold: printable ASCII and Latin-1 (numbers, names typed into a product),
# the punctuation the text painter and the phrase tables use, Arabic digits and joining controls.
ALWAYS = [(0x20, 0x7E), (0xA0, 0xFF), (0x2010, 0x2027), (0x2030, 0x203A), (0x2190, 0x2193), (0x20AC, 0x20AC),
          (0x0660, 0x066D), (0x060C, 0x060C), (0x061B, 0x061F), (0x200C, 0x200F), (0xFFFD, 0xFFFD)]
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def json_texts(value, out):
    if isinstance(value, str):
        out.add(value)
    elif isinstance(value, dict):
        for k, v in value.items():
            out.add(k)
            json_texts(v, out)
    elif isinstance(value, list):
        for v in value:
            json_texts(v, out)


def main():
    product, source, fonts, out = (Path(a) for a in sys.argv[1:5])
    names = sys.argv[5:]
    texts = set()
    for f in [product / "profile.json", product / "strings.json", *sorted((product / "scenes").rglob("*.json"))]:
        if f.is_file():
            json_texts(json.loads(f.read_text(encoding="utf-8")), texts)
    # The program's own words are C++ string literals (UTF-8 in the source).
    for folder in ("automation", "profile", "screens"):
        for f in sorted((source / folder).rglob("*.cpp")):
            texts.update(LITERAL.findall(f.read_text(encoding="utf-8")))
    letters = {ord(c) for t in texts for c in t if ord(c) >= 0x20}
    for lo, hi in ALWAYS:
        letters.update(range(lo, hi + 1))
    unicodes = ",".join(f"{c:X}" for c in sorted(letters))
    out.mkdir(parents=True, exist_ok=True)
    for name in names:
        subprocess.run(["hb-subset", str(fonts / name), f"--unicodes={unicodes}", "--layout-features=*",
                        f"--output-file={out / name}"], check=True)


if __name__ == "__main__":
    main()
