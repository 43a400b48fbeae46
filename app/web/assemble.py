#!/usr/bin/env python3
"""The static folder's own files around the packed stage: the program under names of its
content's hash, index.html pointing at them (stage-files.js written into it), the service worker
with the build's list of files, the web app manifest and its icons.

  assemble.py PROGRAM_DIR ICONS_DIR OUT STAGE_LIST
"""
import hashlib
import json
import pathlib
import shutil
import sys

web = pathlib.Path(__file__).parent
program, icons, out, stage_list = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3]), sys.argv[4]


def hashed(src, stem, suffix):
    data = src.read_bytes()
    name = f"{stem}-{hashlib.sha256(data).hexdigest()[:20]}{suffix}"
    (out / name).write_bytes(data)
    return name


js = hashed(program / "index.js", "index", ".js")
wasm = hashed(program / "index.wasm", "index", ".wasm")
page = (web / "index.html").read_text()
for old, new in [('data-js="index.js"', f'data-js="{js}"'), ('data-wasm="index.wasm"', f'data-wasm="{wasm}"'),
                 ('data-stage="stage.json"', f'data-stage="{stage_list}"'), ('href="index.js"', f'href="{js}"'),
                 ('href="stage.json"', f'href="{stage_list}"'),
                 ('<script src="stage-files.js"></script>', "<script>\n" + (web / "stage-files.js").read_text() + "</script>")]:
    assert old in page, old
    page = page.replace(old, new)
shutil.copyfile(web / "manifest.webmanifest", out / "manifest.webmanifest")
for icon in sorted(icons.glob("icon-*.png")):
    shutil.copyfile(icon, out / icon.name)

files = ["./"] + sorted(p.relative_to(out).as_posix() for p in out.rglob("*")
                                                  if p.is_file() and p.name not in ("index.html", "sw.js"))
build = hashlib.sha256(page.encode() + "\n".join(files).encode()).hexdigest()[:20]
(out / "index.html").write_text(page.replace('data-build=""', f'data-build="{build}"'))
worker = (web / "sw.js").read_text().replace("%BUILD%", build).replace("%FILES%", json.dumps(files))
(out / "sw.js").write_text(worker)
print(f"page: {js}, {wasm}, build {build}")
