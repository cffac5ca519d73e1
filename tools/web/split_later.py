#!/usr/bin/env python3
"""Moves the product's big files that its first screens do not show out of the staged product
into LATER_DIR: the web app leaves them out of its first download and fetches each when the app
first needs it. What the splash screens and the menu name stays, and so does every small file.
Usage: split_later.py PRODUCT_DIR LATER_DIR"""
import json
import shutil
import sys
from pathlib import Path

BIG = 24 * 1024  # bytes: a file smaller than this costs less than asking for it later
FIRST_SCREENS = ("splash.json", "splash2.json", "main.json", "main/s1.json", "main/s2.json")


def names_in(value, out):
    if isinstance(value, str):
        out.add(value)
    elif isinstance(value, dict):
        for v in value.values():
            names_in(v, out)
    elif isinstance(value, list):
        for v in value:
            names_in(v, out)


def main():
    product, later = Path(sys.argv[1]), Path(sys.argv[2])
    shown = set()
    for name in FIRST_SCREENS:
        f = product / "scenes" / name
        if f.is_file():
            names_in(json.loads(f.read_text(encoding="utf-8")), shown)
    profile = json.loads((product / "profile.json").read_text(encoding="utf-8"))
    # The app's icon and whatever the profile names for the start (its splash picture).
    shown.update(v for k, v in profile.items() if isinstance(v, str) and "icon" in k.lower())
    shown.add("app_icon.png")
    later.mkdir(parents=True, exist_ok=True)
    for f in sorted((product / "assets").iterdir()):
        if f.is_file() and f.stat().st_size >= BIG and f.name not in shown and f.stem not in shown:
            shutil.move(str(f), later / f.name)


if __name__ == "__main__":
    main()
