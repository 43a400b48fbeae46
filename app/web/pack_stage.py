#!/usr/bin/env python3
"""The stage as the page downloads it: every file encoded for a phone, named by its content's
hash (so that a host and the page's cache keep it for good), and a list of the files in the order
the page fetches them, with the few bytes of each that the stage's loading reads (the headers)
until the whole file has arrived.

  pack_stage.py STAGE FONTS ORDER OUT WORK CACHE [JOBS]

STAGE is the stage's folder, FONTS the typefaces' folder, ORDER the road order (road-order.txt),
OUT the static folder (its s/ and stage-HASH.json are written), WORK a folder for quality.json,
the table of each encoding against its source, CACHE a folder for encodings kept between builds
(outside the clone: encoding the demo takes minutes, and a key names both source and script, so
clones and builds at once share it).

Pictures: quantised PNG (pngquant), or JPEG (libjpeg's or FFmpeg's encoder) for an opaque
picture where that is smaller, kept only where the SSIM against the source is at least 0.98
(colour over black and the alpha channel, the lower counts), no 8 by 8 block moved by more than
2 levels as a whole (the steps a gradient shows) and the worst 5% of the blocks at an SSIM of at
least 0.97 (detail smoothed away); otherwise the source; a PNG then recompressed without loss
(zopflipng). At the largest phone or tablet screen the stage's world is drawn at most 139 pixels
a unit against the pictures' 100, so none is made smaller. Sounds: Ogg Vorbis at the lowest
quality, mono where the channels are nearly the same, at 24 or 32 kHz where the encoding at the
source's rate keeps nothing above what the encoder keeps at the lower one (music at its own
rate), kept where the loudness is within 1 LU and the length within 20 ms of the source.
Videos: H.264 at the size they are shown at on the largest phone or tablet screen (never above
their own), the highest constant rate factor whose frames' mean SSIM there is at least 0.97.
"""
import base64
import concurrent.futures
import functools
import hashlib
import json
import math
import os
import pathlib
import re
import shutil
import subprocess
import sys

import numpy

SSIM_FLOOR = 0.98
BLOCK_LEVELS = 2.0  # of 255: below what a smooth gradient shows as steps
BLOCK_SSIM = 0.97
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


def rgba(f):
    w, h, _ = picture_info(f)
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", str(f), "-f", "rawvideo", "-pix_fmt", "rgba", "-"],
                         capture_output=True, check=True).stdout
    x = numpy.frombuffer(raw, numpy.uint8).reshape(h, w, 4).astype(numpy.float32)
    return numpy.concatenate([x[..., :3] * x[..., 3:] / 255, x[..., 3:]], axis=2)  # premultiplied


def blocks(a, b):
    """Where a picture `a` lost what `b` shows, 8 by 8 pixels at a time, which the SSIM of the
    whole picture hardly sees: how far blocks moved as a whole (the 99.9th percentile of their
    mean difference in each channel, in levels: the steps of a gradient) and the SSIM of the
    worst blocks' brightness (the 5th percentile: detail smoothed away)."""
    x, y = rgba(a), rgba(b)
    h, w = (x.shape[0] // 8) * 8, (x.shape[1] // 8) * 8
    if not h or not w:
        return 0.0, 1.0
    x, y = (v[:h, :w].reshape(h // 8, 8, w // 8, 8, 4) for v in (x, y))
    shift = float(numpy.percentile(numpy.abs((x - y).mean(axis=(1, 3))), 99.9))
    la, lb = (v[..., :3] @ numpy.float32([0.299, 0.587, 0.114]) for v in (x, y))
    ma, mb = la.mean(axis=(1, 3)), lb.mean(axis=(1, 3))
    cov = ((la - ma[:, None, :, None]) * (lb - mb[:, None, :, None])).mean(axis=(1, 3))
    c1, c2 = (0.01 * 255) ** 2, (0.03 * 255) ** 2
    local = (2 * ma * mb + c1) * (2 * cov + c2) / ((ma ** 2 + mb ** 2 + c1) * (la.var(axis=(1, 3)) + lb.var(axis=(1, 3)) + c2))
    return shift, float(numpy.percentile(local, 5))


def picture_score(f, src, alpha):
    """The SSIM, or 0 where blocks moved by more than BLOCK_LEVELS or the worst blocks' SSIM is
    under BLOCK_SSIM."""
    shift, worst = blocks(f, src)
    return ssim(f, src, alpha) if shift <= BLOCK_LEVELS and worst >= BLOCK_SSIM else 0.0


def video_ssim(a, b):
    out = ffmpeg("-i", str(a), "-i", str(b), "-lavfi", "[0:v][1:v]ssim", "-f", "null", "-").stderr
    m = re.search(r"All:([0-9.]+)", out)
    return float(m.group(1)) if m else 0.0


def loudness(f):
    """Integrated loudness (LUFS) and length (s). The loudness of the whole, from the summary (the
    lines on the way count from silence), with a second of silence after it, which the gate
    leaves out, so that a sound shorter than the measure's 400 ms is measured too."""
    out = ffmpeg("-i", str(f), "-af", "apad=pad_dur=1,ebur128", "-f", "null", "-").stderr
    m = re.search(r"I:\s+(-?[0-9.]+|-inf) LUFS", out[out.rfind("Summary:"):])
    probe = run("ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", str(f)).stdout
    return (float(m.group(1)) if m and m.group(1) != "-inf" else -70.0), float(probe.strip() or 0)


def picture_info(f):
    out = run("ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height,pix_fmt", "-of", "json",
              str(f)).stdout
    s = json.loads(out)["streams"][0]
    return s["width"], s["height"], s["pix_fmt"]


def opaque(f):
    """Every pixel fully covers what is under it (alpha 255 everywhere)."""
    out = ffmpeg("-i", str(f), "-vf", "format=rgba,alphaextract,signalstats,metadata=print:key=lavfi.signalstats.YMIN",
                 "-f", "null", "-").stderr
    m = re.search(r"YMIN=([0-9]+)", out)
    return m is not None and int(m.group(1)) >= 255


def first_passing(settings, make, score, floor):
    """Of `settings`, ordered from the smallest file to the largest, the first whose encoding
    (`make`, None where it fails) scores at least `floor`, found by halving (the score rises
    along them): that file and its score and setting, or None."""
    best, low, high = None, 0, len(settings) - 1
    while low <= high:
        mid = (low + high) // 2
        f = make(settings[mid])
        s = score(f) if f else 0.0
        if s >= floor:
            best, high = (f, s, settings[mid]), mid - 1
        else:
            low = mid + 1
    return best


def encode_picture(src, work):
    w, h, fmt = picture_info(src)
    alpha = "a" in fmt or fmt in ("pal8",)
    # From the smallest up, the first quantised PNG that holds the floor; or the source itself.
    png = (src, 1.0, "zopflipng")
    for quality in ("40-70", "70-90", "90-100"):
        q = work / f"q{quality}.png"
        if subprocess.run(["pngquant", f"--quality={quality}", "--speed", "4", "--strip", "-f", "-o", str(q), str(src)],
                          capture_output=True).returncode == 0:
            s = picture_score(q, src, alpha)
            if s >= SSIM_FLOOR:
                png = (q, s, "pngquant")
                break
    z = work / "z.png"
    if subprocess.run(["zopflipng", "-y", str(png[0]), str(z)], capture_output=True).returncode == 0 and \
            z.stat().st_size < png[0].stat().st_size:
        png = (z, *png[1:])
    tries = [png]
    if w * h >= 256 * 256 and (not alpha or opaque(src)):
        ppm = work / "s.ppm"
        run("ffmpeg", "-v", "error", "-y", "-i", str(src), "-pix_fmt", "rgb24", str(ppm))
        # libjpeg's quality scales the blocks' mean with the rest; FFmpeg's encoder keeps it fine,
        # which a gradient needs: both, each at two chroma samplings.
        def cjpeg(sample, quality):
            j = work / f"c{sample}-{quality}.jpg"
            return j if subprocess.run(["cjpeg", "-quality", str(quality), "-optimize", "-sample", sample, "-outfile",
                                        str(j), str(ppm)], capture_output=True).returncode == 0 else None

        def mjpeg(pix_fmt, scale):
            j = work / f"f{pix_fmt}-{scale}.jpg"
            return j if ffmpeg("-y", "-i", str(src), "-q:v", str(scale), "-pix_fmt", pix_fmt, "-huffman", "optimal",
                               str(j)).returncode == 0 else None
        for make, settings in [(functools.partial(cjpeg, "2x2"), range(10, 96)), (functools.partial(cjpeg, "1x1"), range(10, 96)),
                               (functools.partial(mjpeg, "yuvj420p"), range(31, 1, -1)),
                               (functools.partial(mjpeg, "yuvj444p"), range(31, 1, -1))]:
            found = first_passing(settings, make, lambda j: picture_score(j, src, False), SSIM_FLOOR)
            if found:
                tries.append((*found[:2], "jpeg"))
    best = min(tries, key=lambda t: t[0].stat().st_size)
    return best if best[0].stat().st_size < src.stat().st_size else (src, 1.0, "source")


def samples(f):
    """A sound's samples as floats, one row a channel, and its rate."""
    info = json.loads(run("ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels", "-of", "json",
                          str(f)).stdout)["streams"][0]
    channels, rate = int(info["channels"]), int(info["sample_rate"])
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", str(f), "-f", "f32le", "-"], capture_output=True, check=True).stdout
    return numpy.frombuffer(raw, numpy.float32).reshape(-1, channels).T, rate


def level(part, whole):
    return 10 * math.log10(max(part, 1e-30) / max(whole, 1e-30))


def above(x, rate, cutoff):
    """The level (dB) of what lies above `cutoff` Hz against the whole, over 2048-sample windows."""
    n = 2048
    x = numpy.pad(x, (0, max(0, n - len(x))))
    power = sum(numpy.abs(numpy.fft.rfft(x[i:i + n] * numpy.hanning(n))) ** 2 for i in range(0, len(x) - n + 1, n // 2))
    return level(power[numpy.fft.rfftfreq(n, 1 / rate) >= cutoff].sum(), power.sum())


def encode_sound(src, work):
    """Vorbis at the lowest quality; mono where the channels differ by less than -40 dB; at 24 or
    32 kHz where that encoding at the source's rate keeps nothing (-40 dB) above what the
    encoder keeps at the lower rate (its low-pass: 0.39 of the rate); music at its rate."""
    try:
        x, rate = samples(src)
    except subprocess.CalledProcessError:
        return src, None
    mono = len(x) == 1 or level(((x - x.mean(axis=0)) ** 2).sum(), (x ** 2).sum()) <= -40
    la, da = loudness(src)

    def vorbis(name, quality, to_rate):
        wav, out = work / f"{name}.wav", work / f"{name}.ogg"
        ffmpeg("-y", "-i", str(src), "-map_metadata", "-1", *(["-ac", "1"] if mono else []),
               *(["-af", f"aresample={to_rate}:resampler=soxr"] if to_rate != rate else []), str(wav))
        run("oggenc", "-Q", "-q", str(quality), "-o", str(out), str(wav))
        lb, db = loudness(out)
        measure = {"loudness_lu": round(abs(la - lb), 2), "length_s": round(abs(da - db), 3), "rate": to_rate,
                   "channels": 1 if mono else len(x)}
        good = measure["loudness_lu"] <= LOUDNESS_LU and measure["length_s"] <= LENGTH_S and \
            out.stat().st_size < src.stat().st_size
        return out, measure, good

    out, measure, good = vorbis("s", -1, rate)
    if not good:
        if src.suffix == ".ogg":
            return src, measure | {"kept": "source"}
        return vorbis("s4", 4, rate)[:2]  # a WAV always goes to Ogg
    if "Music" not in src.parts:
        y = samples(out)[0].mean(axis=0)
        lower = next((r for r in (24000, 32000) if r < rate and above(y, rate, 0.39 * r) <= -40), None)
        if lower:
            low = vorbis("r", -1, lower)
            if low[2] and low[0].stat().st_size < out.stat().st_size:
                out, measure = low[:2]
    return out, measure


# The largest drawings of a phone or tablet, in device pixels: a phone of 390 by 844 points at 3
# pixels a point either way up, a tablet of 1024 by 768 at 2.
SCREENS = [(1170, 2532), (2532, 1170), (2048, 1536), (1536, 2048)]


def encode_video(src, work):
    """H.264 at the size the video is shown at (fitted to the screen, as the stage's player draws
    it) on the largest screen, never above its own; the highest constant rate factor whose
    frames' mean SSIM, measured at that size, is at least 0.97."""
    w, h, _ = picture_info(src)
    scale = min(1.0, max(min(sw / w, sh / h) for sw, sh in SCREENS))
    size = (max(2, round(w * scale / 2) * 2), max(2, round(h * scale / 2) * 2))
    shown = src
    if size != (w, h):
        shown = work / "shown.mp4"
        run("ffmpeg", "-v", "error", "-y", "-i", str(src), "-vf", f"scale={size[0]}:{size[1]}:flags=lanczos",
            "-c:v", "libx264", "-qp", "0", "-an", str(shown))

    def x264(crf):
        out = work / f"v{crf}.mp4"
        r = ffmpeg("-y", "-i", str(src), "-map_metadata", "-1", "-vf", f"scale={size[0]}:{size[1]}:flags=lanczos",
                   "-c:v", "libx264", "-preset", "veryslow", "-tune", "animation", "-crf", str(crf), "-pix_fmt", "yuv420p",
                   "-c:a", "aac", "-b:a", "32k", "-movflags", "+faststart", str(out))
        return out if r.returncode == 0 else None

    found = first_passing(range(40, 17, -1), x264, lambda f: video_ssim(f, shown), VIDEO_SSIM_FLOOR)
    if not found or found[0].stat().st_size >= src.stat().st_size:
        return src, {"kept": "source"}
    out, s, crf = found
    (la, _), (lb, _) = loudness(src), loudness(out)
    if abs(la - lb) > LOUDNESS_LU:
        return src, {"kept": "source", "loudness_lu": round(abs(la - lb), 2)}
    return out, {"ssim": round(s, 4), "crf": crf, "size": list(size), "loudness_lu": round(abs(la - lb), 2)}


def encoded(src, kind, cache):
    """The encoding of `src`, made once for each content of it and of this script (kept in `cache`)."""
    key = sha(src.read_bytes() + kind.encode() + pathlib.Path(__file__).read_bytes())[:24]
    done = cache / key
    meta = done / "meta.json"
    if meta.exists():
        m = json.loads(meta.read_text())
        return done / m["file"], m["measure"]
    tmp = cache / f"{key}.{os.getpid()}.tmp"  # another build may be making the same key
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
    try:
        tmp.rename(done)
    except OSError:  # made by the other build meanwhile: the same bytes
        shutil.rmtree(tmp, ignore_errors=True)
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
    stage, fonts, order_file, out, work, cache = map(pathlib.Path, sys.argv[1:7])
    jobs = int(sys.argv[7]) if len(sys.argv) > 7 else os.cpu_count()
    work.mkdir(parents=True, exist_ok=True)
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
