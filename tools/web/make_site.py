#!/usr/bin/env python3
"""Writes the web app's folder of static files: the page, the program (.js, .wasm, the packed
product .data), the web app manifest, the icons and the service worker that keeps every file for
offline starts. Usage: make_site.py BUILD_DIR PAGE_DIR ICON_DIR OUT_DIR
ICON_DIR holds 192x192/apps/packdeck.png and 512x512/apps/packdeck.png (scale_icon's layout)."""
import gzip
import hashlib
import html
import json
import shutil
import subprocess
import sys
from pathlib import Path


def main():
    build, page, icons, out = (Path(a) for a in sys.argv[1:5])
    profile = json.loads((build / "stage" / "product" / "profile.json").read_text(encoding="utf-8"))
    # Only a folder this script made (or an empty one) is replaced: another is the user's.
    if out.exists() and any(out.iterdir()) and not (out / "manifest.webmanifest").exists():
        sys.exit(f"make_site.py: {out} holds files and no site; give a new folder or an empty one")
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    for name in ("packdeck.js", "packdeck.wasm", "packdeck.data"):
        shutil.copy2(build / name, out / name)
    # The page fetches the program's big files itself (its loading bar counts their bytes) and
    # checks each against its size and digest before the program gets it.
    files = {name: {"size": (out / name).stat().st_size, "sha256": hashlib.sha256((out / name).read_bytes()).hexdigest()}
             for name in ("packdeck.wasm", "packdeck.data")}
    # The product's big files the first screens do not show, fetched when first needed.
    later_dir = build / "stage" / "later"
    later = {}
    if later_dir.is_dir():
        (out / "assets").mkdir()
        for f in sorted(later_dir.iterdir()):
            shutil.copy2(f, out / "assets" / f.name)
            later[f.name] = {"size": f.stat().st_size, "sha256": hashlib.sha256(f.read_bytes()).hexdigest()}
    shutil.copy2(page / "tcfapi.js", out / "tcfapi.js")
    for size in (192, 512):
        shutil.copy2(icons / f"{size}x{size}" / "apps" / "packdeck.png", out / f"icon-{size}.png")

    name = " ".join(p for p in (profile.get("AppName1", ""), profile.get("AppName2", "")) if p) or "Packdeck"
    manifest = {
        "name": name,
        "short_name": profile.get("AppName1") or name,
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": "#000000",
        "theme_color": profile.get("ButtonColor") or "#1b2838",
        "icons": [{"src": f"icon-{s}.png", "sizes": f"{s}x{s}", "type": "image/png", "purpose": "any"}
                  for s in (192, 512)],
    }
    # The page's title is the product's name too.
    page_html = (page / "index.html").read_text(encoding="utf-8")
    page_html = page_html.replace("<title>Packdeck</title>", f"<title>{html.escape(name)}</title>", 1)
    page_html = page_html.replace("@PACKDECK_FILES@", json.dumps(files, sort_keys=True))
    page_html = page_html.replace("@PACKDECK_LATER@", json.dumps(later, sort_keys=True))
    (out / "index.html").write_text(page_html, encoding="utf-8")
    (out / "manifest.webmanifest").write_text(json.dumps(manifest, indent=2, ensure_ascii=False) + "\n",
                                              encoding="utf-8")

    # The worker's cache is named after the files' contents, so a new build replaces the old copy.
    files = sorted(p.name for p in out.iterdir() if p.is_file())
    digest = hashlib.sha256()
    for f in files:
        digest.update(f.encode() + b"\0" + (out / f).read_bytes())
    worker = (page / "sw.js").read_text(encoding="utf-8")
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(["./"] + files))
    (out / "sw.js").write_text(worker, encoding="utf-8")

    # Each text-like file also as .gz and .br beside it, for a host that serves precompressed
    # files (scripts/web serve does) by the browser's Accept-Encoding: what a phone gets over the
    # network. Brotli's tool is Debian's (scripts/setup installs it); its best level is slow, so
    # the files are packed at once.
    packing = []
    for f in sorted(out.iterdir()):
        if f.suffix in COMPRESSED:
            packing.append((f, subprocess.Popen(["brotli", "--best", "--force", "--keep",
                                                 "--output=" + str(f) + ".br", "--", str(f)])))
            with open(str(f) + ".gz", "wb") as raw, gzip.GzipFile(fileobj=raw, mode="wb", compresslevel=9, mtime=0) as dst:
                dst.write(f.read_bytes())
    for f, p in packing:
        if p.wait() != 0:
            sys.exit(f"make_site.py: brotli could not pack {f}")


COMPRESSED = {".html", ".js", ".wasm", ".data", ".webmanifest", ".json"}


if __name__ == "__main__":
    main()
