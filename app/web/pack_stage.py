#!/usr/bin/env python3
"""The stage as the page downloads it: every file encoded for a phone, named by its content's
hash (so that a host and the page's cache keep it for good), and a list of the files in the order
the page fetches them, with the few bytes of each that the stage's loading reads (the headers)
until the whole file has arrived.

  pack_stage.py STAGE FONTS ORDER OUT WORK [JOBS]

STAGE is the stage's folder, FONTS the typefaces' folder, ORDER the road order (road-order.txt),
OUT the static folder (its s/ and stage-HASH.json are written), WORK a folder for encodings
kept between builds and for quality.json, the table of each encoding against its source.

Pictures: quantised PNG (pngquant), or JPEG for an opaque picture where that is smaller, kept
only where the SSIM against the source is at least 0.98 (colour over black and the alpha
channel, the lower counts); otherwise the source. Sounds: Ogg Vorbis at a speech-and-effects
quality, kept where the loudness is within 1 LU and the length within 20 ms of the source.
Videos: H.264 at the size they are made (at most a phone's screen's half), the highest constant
rate factor whose frames' mean SSIM is at least 0.97.
"""
import base64
import concurrent.futures
import hashlib
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys

SSIM_FLOOR = 0.98
VIDEO_SSIM_FLOOR = 0.97  # the mean of the frames': motion hides what a still shows
LOUDNESS_LU = 1.0
LENGTH_S = 0.02


def sha(data):
    return hashlib.sha256(data).hexdigest()


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True)


def ffmpeg(*args):
    return subprocess.run(["ffmpeg", "-hide_banner", "-nostdin", *args], capture_output=True, text=True)


def ssim(a, b, alpha):
    """The lower of the colour's SSIM (premultiplied, so that what is transparent counts as
    nothing) and, for pictures with alpha, the alpha channel's."""
    graph = "[0]format=rgba,premultiply=inplace=1,format=yuv444p[a];[1]format=rgba,premultiply=inplace=1,format=yuv444p[b];[a][b]ssim"
    scores = []
    for g in [graph] + (["[0]format=rgba,alphaextract[a];[1]format=rgba,alphaextract[b];[a][b]ssim"] if alpha else []):
        out = ffmpeg("-i", str(a), "-i", str(b), "-lavfi", g, "-f", "null", "-").stderr
        m = re.search(r"All:([0-9.]+)", out)
        scores.append(float(m.group(1)) if m else 0.0)
    return min(scores)


def video_ssim(a, b):
    out = ffmpeg("-i", str(a), "-i", str(b), "-lavfi", "[0:v][1:v]ssim", "-f", "null", "-").stderr
    m = re.search(r"All:([0-9.]+)", out)
    return float(m.group(1)) if m else 0.0


def loudness(f):
    """Integrated loudness (LUFS) and length (s)."""
    out = ffmpeg("-i", str(f), "-af", "ebur128", "-f", "null", "-").stderr
    m = re.search(r"I:\s+(-?[0-9.]+|-inf) LUFS", out)
    probe = run("ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", str(f)).stdout
    return (float(m.group(1)) if m and m.group(1) != "-inf" else -70.0), float(probe.strip() or 0)


def picture_info(f):
    out = run("ffprobe", "-v", "error", "-show_entries", "stream=width,height,pix_fmt", "-of", "json", str(f)).stdout
    s = json.loads(out)["streams"][0]
    return s["width"], s["height"], s["pix_fmt"]


def opaque(f):
    """Every pixel fully covers what is under it (alpha 255 everywhere)."""
    out = ffmpeg("-i", str(f), "-vf", "format=rgba,alphaextract,signalstats,metadata=print:key=lavfi.signalstats.YMIN",
                 "-f", "null", "-").stderr
    m = re.search(r"YMIN=([0-9]+)", out)
    return m is not None and int(m.group(1)) >= 255


def encode_picture(src, work):
    w, h, fmt = picture_info(src)
    alpha = "a" in fmt or fmt in ("pal8",)
    # From the smallest up, the first of each kind that holds the floor.
    tries = []
    for quality in ("40-70", "70-90", "90-100"):
        q = work / f"q{quality}.png"
        if subprocess.run(["pngquant", f"--quality={quality}", "--speed", "4", "--strip", "-f", "-o", str(q), str(src)],
                          capture_output=True).returncode == 0:
            tries.append((q, ssim(q, src, alpha)))
            if tries[-1][1] >= SSIM_FLOOR:
                break
    if w * h >= 256 * 256 and (not alpha or opaque(src)):
        for scale in (7, 5, 3):
            j = work / f"j{scale}.jpg"
            if ffmpeg("-y", "-i", str(src), "-q:v", str(scale), "-pix_fmt", "yuvj444p", str(j)).returncode == 0:
                tries.append((j, ssim(j, src, False)))
                if tries[-1][1] >= SSIM_FLOOR:
                    break
    good = [(f, s) for f, s in tries if s >= SSIM_FLOOR and f.stat().st_size < src.stat().st_size]
    if not good:
        return src, 1.0, "source"
    f, s = min(good, key=lambda t: t[0].stat().st_size)
    return f, s, "pngquant" if f.suffix == ".png" else "jpeg"


def encode_sound(src, work):
    out = work / "s.ogg"
    wav = work / "s.wav"
    if ffmpeg("-y", "-i", str(src), "-map_metadata", "-1", str(wav)).returncode != 0:
        return src, None
    run("oggenc", "-Q", "-q", "-1", "-o", str(out), str(wav))
    (la, da), (lb, db) = loudness(src), loudness(out)
    measure = {"loudness_lu": round(abs(la - lb), 2), "length_s": round(abs(da - db), 3)}
    if measure["loudness_lu"] > LOUDNESS_LU or measure["length_s"] > LENGTH_S or out.stat().st_size >= src.stat().st_size:
        if src.suffix == ".ogg":
            return src, measure | {"kept": "source"}
        out = work / "s4.ogg"  # a WAV always goes to Ogg
        run("oggenc", "-Q", "-q", "4", "-o", str(out), str(wav))
        (lb, db) = loudness(out)
        measure = {"loudness_lu": round(abs(la - lb), 2), "length_s": round(abs(da - db), 3)}
    return out, measure


def encode_video(src, work):
    for crf in (32, 30, 28, 26, 22):
        out = work / "v.mp4"
        r = ffmpeg("-y", "-i", str(src), "-map_metadata", "-1", "-c:v", "libx264", "-preset", "slower", "-crf", str(crf),
                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "32k", "-movflags", "+faststart", str(out))
        if r.returncode != 0:
            break
        s = video_ssim(out, src)
        if s >= VIDEO_SSIM_FLOOR:
            if out.stat().st_size >= src.stat().st_size:
                break
            (la, da), (lb, db) = loudness(src), loudness(out)
            return out, {"ssim": round(s, 4), "crf": crf, "loudness_lu": round(abs(la - lb), 2)}
    return src, {"kept": "source"}


def encoded(src, kind, cache):
    """The encoding of `src`, made once for each content of it and of this script (kept in `cache`)."""
    key = sha(src.read_bytes() + kind.encode() + pathlib.Path(__file__).read_bytes())[:24]
    done = cache / key
    meta = done / "meta.json"
    if meta.exists():
        m = json.loads(meta.read_text())
        return done / m["file"], m["measure"]
    tmp = cache / (key + ".tmp")
    shutil.rmtree(tmp, ignore_errors=True)
    tmp.mkdir(parents=True)
    if kind == "picture":
        f, s, how = encode_picture(src, tmp)
        measure = {"ssim": round(s, 4), "as": how}
    elif kind == "sound":
        f, measure = encode_sound(src, tmp)
    else:
        f, measure = encode_video(src, tmp)
    name = "out" + f.suffix
    shutil.copyfile(f, tmp / name)
    (tmp / "meta.json").write_text(json.dumps({"file": name, "measure": measure}))
    shutil.rmtree(done, ignore_errors=True)
    tmp.rename(done)
    return done / name, measure


def head(data, suffix):
    """The pieces of a file the stage's loading reads before the file is whole: a picture's
    header; an Ogg stream's first page and its last page's header (the length); an MP4's
    boxes up to its media data (faststart: the index)."""
    if suffix == ".png":
        return [(0, data[:64])]
    if suffix in (".jpg", ".jpeg"):
        at = 2
        while at + 4 <= len(data) and data[at] == 0xFF:
            marker, size = data[at + 1], int.from_bytes(data[at + 2:at + 4], "big")
            if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
                return [(0, data[:at + 2 + size])]
            at += 2 + size
        return None
    if suffix == ".ogg":
        first = 27 + data[26]
        first += sum(data[27:first])
        last = data.rfind(b"OggS")
        return [(0, data[:first]), (last, data[last:last + 27 + data[last + 26]])]
    if suffix == ".mp4":
        at = 0
        while at + 8 <= len(data):
            size, kind = int.from_bytes(data[at:at + 4], "big"), data[at + 4:at + 8]
            if kind == b"mdat":
                return [(0, data[:at + 16])]
            if size < 8:
                return None
            at += size
    return None


# The East Asian fallback typeface: opened at the first character the Latin faces lack, which the
# start screen shows none of.
LATE_FACE = "/fonts/cjk.otf"

KINDS = {".png": "picture", ".jpg": "picture", ".jpeg": "picture", ".wav": "sound", ".ogg": "sound", ".mp4": "video"}


def resource(path):
    """The resource path of a stage file: its path without the extension ("Image/Bg/Stage")."""
    return str(pathlib.PurePosixPath(path).with_suffix(""))


def main():
    stage, fonts, order_file, out, work = map(pathlib.Path, sys.argv[1:6])
    jobs = int(sys.argv[6]) if len(sys.argv) > 6 else os.cpu_count()
    cache = work / "encoded"
    cache.mkdir(parents=True, exist_ok=True)
    sources = sorted(p for p in stage.rglob("*") if p.is_file() and p.name != "recipes.json")

    def pack(src):
        rel = src.relative_to(stage).as_posix()
        kind = KINDS.get(src.suffix.lower())
        if not kind:
            return "/stage/" + rel, src, None, None, src
        f, measure = encoded(src, kind, cache)
        name = str(pathlib.PurePosixPath(rel).with_suffix(f.suffix))
        return "/stage/" + name, f, kind, measure, src

    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        packed = list(pool.map(pack, sources))
    packed += [("/fonts/" + f.name, f, None, None, f) for f in sorted(fonts.iterdir()) if f.is_file()]

    # The road's order: what the first frame needs, then what the road uses, in that order; the
    # rest as the native decode-ahead goes: sounds (a press plays one at once), videos, then
    # pictures, the smallest first.
    first, road, section = [], [], None
    for line in order_file.read_text().splitlines():
        line = line.strip()
        if line == "[first frame]":
            section = first
        elif line == "[road]":
            section = road
        elif line and not line.startswith("#") and section is not None:
            section.append(line)
    rank = {p: i for i, p in enumerate(first + road)}
    kind_rank = {None: 0, "sound": 1, "video": 2, "picture": 3}

    def place(entry):
        path, f, kind, _, _ = entry
        key = resource(path.removeprefix("/stage/")) if path.startswith("/stage/") else path
        return (rank.get(key, len(rank)), kind_rank[kind], f.stat().st_size, path)

    packed.sort(key=place)
    firsts = set(first)
    files, quality = [], []
    (out / "s").mkdir(parents=True, exist_ok=True)
    for path, f, kind, measure, src in packed:
        data = f.read_bytes()
        digest = sha(data)[:20]
        url = f"s/{digest}{f.suffix}"
        target = out / url
        if not target.exists():
            shutil.copyfile(f, target)
        key = resource(path.removeprefix("/stage/")) if path.startswith("/stage/") else path
        entry = {"path": path, "url": url, "size": len(data)}
        pieces = head(data, f.suffix.lower()) if kind and key not in firsts else None
        if path == LATE_FACE:
            pieces = []  # in place at its size, and whole after the first frame
        if pieces is not None:
            entry["head"] = [[at, base64.b64encode(b).decode()] for at, b in pieces]
        files.append(entry)
        if kind:
            quality.append({"path": path, "source": str(src), "encoded": str(f), "kind": kind,
                            "bytes": [src.stat().st_size, len(data)], **(measure or {})})
    manifest = json.dumps({"files": files}, separators=(",", ":"), ensure_ascii=False).encode()
    name = f"stage-{sha(manifest)[:20]}.json"
    (out / name).write_bytes(manifest)
    (work / "quality.json").write_text(json.dumps(quality, indent=1, ensure_ascii=False))
    whole = sum(e["size"] for e in files)
    print(f"stage: {len(files)} files, {whole / 1e6:.2f} MB (from {sum(s.stat().st_size for s in sources) / 1e6:.2f} MB), "
          f"{sum(1 for e in files if 'head' not in e)} whole before the start; list {name}")
    print(name, file=open(work / "manifest-name", "w"))


if __name__ == "__main__":
    main()
