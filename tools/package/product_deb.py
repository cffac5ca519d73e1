#!/usr/bin/env python3
"""Makes a product's own Debian package from the program's package (scripts/package builds it):
the same program and libraries, with the product in place of the bundled sample, named from the
product's id and name, so that it installs beside the program's package and other products'.
Usage: product_deb.py PROGRAM_DEB PRODUCT_DIR SCALE_ICON OUT_DIR

In the package, for the product id com.example.app (package com.example.app):
  usr/lib/com.example.app/packdeck          the program; it finds its product beside itself,
  usr/lib/com.example.app/product           a link to the product in usr/share/com.example.app/
  usr/share/com.example.app/                profile.json, strings.json, scenes/, assets/, java/
  usr/bin/com.example.app                   a link to the program
  usr/share/applications/com.example.app.desktop
  usr/share/icons/hicolor/SIZExSIZE/apps/com.example.app.png
  usr/share/mime/packages/com.example.app.xml, usr/share/man/man1/com.example.app.1.gz,
  usr/share/doc/com.example.app/"""
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ICON_SIZES = (32, 48, 64, 128, 256, 512)


def package_name(app_id):
    # Debian's names: lower case, digits, "+", "-" and "."; an id's "_" becomes "-".
    name = app_id.lower().replace("_", "-")
    if not re.fullmatch(r"[a-z0-9][a-z0-9+.-]+", name):
        sys.exit(f"product_deb.py: {app_id!r} gives no Debian package name")
    return name


def control_field(text, field):
    m = re.search(rf"^{field}: (.*)$", text, re.M)
    return m.group(1) if m else ""


def wrapped(text, width=76):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    if line:
        lines.append(line)
    return "\n".join(f" {l}" for l in lines)


def main():
    program_deb, product, scale_icon, out = (Path(a) for a in sys.argv[1:5])
    profile = json.loads((product / "profile.json").read_text(encoding="utf-8"))
    app_id = profile.get("applicationId", "")
    pkg = package_name(app_id)
    name = " ".join(p for p in (profile.get("AppName1", ""), profile.get("AppName2", "")) if p) or pkg
    with tempfile.TemporaryDirectory(prefix="product-deb-") as tmp:
        src, root = Path(tmp) / "program", Path(tmp) / "root"
        subprocess.run(["dpkg-deb", "-R", str(program_deb), str(src)], check=True)
        control = (src / "DEBIAN" / "control").read_text(encoding="utf-8")
        lib, data = root / "usr/lib" / pkg, root / "usr/share" / pkg
        lib.mkdir(parents=True)
        data.mkdir(parents=True)
        shutil.copy2(src / "usr/bin/packdeck", lib / "packdeck")
        # The program looks for its product beside itself; the product's files are no program's.
        os.symlink(f"../../share/{pkg}", lib / "product")
        for f in ("profile.json", "strings.json"):
            shutil.copy2(product / f, data / f)
        for d in ("scenes", "assets"):
            shutil.copytree(product / d, data / d, symlinks=False)
        shutil.copytree(src / "usr/share/packdeck/java", data / "java")
        (root / "usr/bin").mkdir(parents=True)
        os.symlink(f"../lib/{pkg}/packdeck", root / "usr/bin" / pkg)

        share = root / "usr/share"
        (share / "applications").mkdir(parents=True)
        entry = (src / "usr/share/applications/packdeck.desktop").read_text(encoding="utf-8")
        entry = re.sub(r"^Name=.*$", f"Name={name}", entry, flags=re.M)
        entry = re.sub(r"^Exec=.*$", f"Exec={pkg}", entry, flags=re.M)
        entry = re.sub(r"^Icon=.*$", f"Icon={app_id}", entry, flags=re.M)
        (share / "applications" / f"{app_id}.desktop").write_text(entry, encoding="utf-8")
        icons = Path(tmp) / "icons"
        subprocess.run([str(scale_icon), str(product / "assets/app_icon.png"), str(icons), app_id,
                        *map(str, ICON_SIZES)], check=True)
        shutil.copytree(icons, share / "icons/hicolor")
        (share / "mime/packages").mkdir(parents=True)
        shutil.copy2(src / "usr/share/mime/packages/packdeck.xml", share / "mime/packages" / f"{pkg}.xml")
        (share / "man/man1").mkdir(parents=True)
        shutil.copy2(src / "usr/share/man/man1/packdeck.1.gz", share / "man/man1" / f"{pkg}.1.gz")
        shutil.copytree(src / "usr/share/doc/packdeck", share / "doc" / pkg)

        # The control file: the program's, with the product's name; md5sums and size anew.
        (root / "DEBIAN").mkdir()
        size = sum(p.stat().st_size for p in root.rglob("*") if p.is_file() and not p.is_symlink())
        description = profile.get("AboutModeEN1", "")
        fields = [("Package", pkg), ("Version", control_field(control, "Version")),
                  ("Architecture", control_field(control, "Architecture")),
                  ("Maintainer", control_field(control, "Maintainer")), ("Installed-Size", str((size + 1023) // 1024)),
                  ("Depends", control_field(control, "Depends")), ("Recommends", control_field(control, "Recommends")),
                  ("Suggests", control_field(control, "Suggests")), ("Section", control_field(control, "Section")),
                  ("Priority", control_field(control, "Priority") or "optional")]
        text = "".join(f"{k}: {v}\n" for k, v in fields if v)
        text += f"Description: {name}: game add-ons, skins and wallpapers\n"
        text += (wrapped(description) if description else " The add-ons, skins and wallpapers of " + name + ".") + "\n"
        (root / "DEBIAN/control").write_text(text, encoding="utf-8")
        sums = []
        for p in sorted(root.rglob("*")):
            if p.is_file() and not p.is_symlink() and "DEBIAN" not in p.relative_to(root).parts:
                sums.append(f"{hashlib.md5(p.read_bytes()).hexdigest()}  {p.relative_to(root)}\n")
        (root / "DEBIAN/md5sums").write_text("".join(sums), encoding="utf-8")
        for p in root.rglob("*"):
            if not p.is_symlink():
                p.chmod(0o755 if p.is_dir() or p == lib / "packdeck" else 0o644)
        out.mkdir(parents=True, exist_ok=True)
        deb = out / f"{pkg}_{control_field(control, 'Version')}_{control_field(control, 'Architecture')}.deb"
        subprocess.run(["dpkg-deb", "--root-owner-group", "-Zxz", "--build", str(root), str(deb)], check=True,
                       stdout=subprocess.DEVNULL)
        print(deb)


if __name__ == "__main__":
    main()
