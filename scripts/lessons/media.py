"""The lessons' clips, pictures and videos. Each made file carries what it was made from: a clip its
spoken text and voice in its Vorbis comments, a picture the SHA-256 of its SVG source in a PNG text
chunk, a video the SHA-256 of its cards and pictures in its comment.
So a file is made again only when its source changed, and the check (which has neither the voice nor
the renderer) can still tell a stale file from a fresh one."""
import hashlib
import os
import shutil
import struct
import subprocess
import tempfile
import wave
import zlib

# espeak-ng's Latin American Spanish at a calm pace; part of every clip's stamp, so a change here
# makes every clip again.
VOICE = "espeak-ng es-419 -s 145"
TEXT_TAG = "TOVRA_TEXT"
VOICE_TAG = "TOVRA_VOICE"
SOURCE_KEY = "tovra-source"


# ---- clips ----

def _packets(data):
    """The packets of the first logical stream of an Ogg file."""
    packets, current, pos = [], b"", 0
    while pos + 27 <= len(data) and data[pos:pos + 4] == b"OggS":
        count = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + count]
        pos += 27 + count
        for n in lacing:
            current += data[pos:pos + n]
            pos += n
            if n < 255:
                packets.append(current)
                current = b""
        if len(packets) >= 2:
            break
    return packets


def clip_stamp(path):
    """The (text, voice) a clip was made from, or None when it has none or cannot be read."""
    try:
        packets = _packets(open(path, "rb").read())
    except OSError:
        return None
    if len(packets) < 2 or not packets[1].startswith(b"\x03vorbis"):
        return None
    p = packets[1]
    at = 7
    vendor = struct.unpack("<I", p[at:at + 4])[0]
    at += 4 + vendor
    comments = {}
    count = struct.unpack("<I", p[at:at + 4])[0]
    at += 4
    for _ in range(count):
        n = struct.unpack("<I", p[at:at + 4])[0]
        key, _, value = p[at + 4:at + 4 + n].decode("utf-8").partition("=")
        comments[key.upper()] = value
        at += 4 + n
    if TEXT_TAG not in comments:
        return None
    return comments[TEXT_TAG], comments.get(VOICE_TAG, "")


def clip_is_fresh(path, text):
    return clip_stamp(path) == (text, VOICE)


def _need(tools, package):
    for tool in tools:
        if not shutil.which(tool):
            raise SystemExit("make_lessons: %s is missing (apt-get install %s)" % (tool, package))


def _say(text, wav, work):
    """The text spoken into a WAV file: mono 44.1 kHz, silence trimmed to a short pad, peaks at
    -1 dBFS (sox -R repeats exactly)."""
    raw = os.path.join(work, "raw.wav")
    voice = VOICE.split()
    subprocess.run([voice[0], "-v", voice[1]] + voice[2:] + ["-w", raw, "--", text], check=True)
    subprocess.run(["sox", "-R", raw, "-r", "44100", "-c", "1", wav, "silence", "1", "0.02", "0.5%",
                    "reverse", "silence", "1", "0.02", "0.5%", "reverse", "pad", "0.05", "0.1", "norm", "-1"],
                   check=True)


def speak(path, text):
    """Synthesises the text into an Ogg Vorbis clip at path."""
    _need(("espeak-ng", "sox", "oggenc"), "espeak-ng sox vorbis-tools")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "clip.wav")
        _say(text, wav, work)
        subprocess.run(["oggenc", "--quiet", "--serial", "1", "-q", "4", "-c", "%s=%s" % (TEXT_TAG, text),
                        "-c", "%s=%s" % (VOICE_TAG, VOICE), "-o", path, wav], check=True)


# ---- pictures ----

def source_hash(svg_path):
    return hashlib.sha256(open(svg_path, "rb").read()).hexdigest()


def picture_stamp(png_path):
    """The source hash written into a picture, or None."""
    try:
        data = open(png_path, "rb").read()
    except OSError:
        return None
    pos = 8
    while pos + 8 <= len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"tEXt":
            key, _, value = body.partition(b"\x00")
            if key.decode("latin-1") == SOURCE_KEY:
                return value.decode("latin-1")
        if kind == b"IDAT":
            break
        pos += 12 + n
    return None


def picture_is_fresh(svg_path, png_path):
    return picture_stamp(png_path) == source_hash(svg_path)


def render(svg_path, png_path):
    """Renders the SVG at its own size and stamps the PNG with the source's hash."""
    _need(("rsvg-convert",), "librsvg2-bin")
    os.makedirs(os.path.dirname(png_path), exist_ok=True)
    data = subprocess.run(["rsvg-convert", "-f", "png", svg_path], check=True, capture_output=True).stdout
    body = SOURCE_KEY.encode("latin-1") + b"\x00" + source_hash(svg_path).encode("latin-1")
    chunk = struct.pack(">I", len(body)) + b"tEXt" + body
    chunk += struct.pack(">I", zlib.crc32(b"tEXt" + body) & 0xFFFFFFFF)
    # Right after the header chunk, where readers look for text before the pixels.
    ihdr_end = 8 + 12 + struct.unpack(">I", data[8:12])[0]
    with open(png_path, "wb") as f:
        f.write(data[:ihdr_end] + chunk + data[ihdr_end:])


def picture_size(png_path):
    data = open(png_path, "rb").read(24)
    return struct.unpack(">II", data[16:24])


# ---- videos ----

# The look of a lesson video; part of every video's stamp, so a change here makes every video again.
VIDEO_LOOK = "640x360 15 fps, x264 crf 28, AAC 48k mono; picture 210 high; Andika Bold 34 caption"
VIDEO_KEY = "tovra-source="


def video_stamp(content, cards):
    """What a video is made from: its cards, the SVG of each picture, the voice and the look."""
    h = hashlib.sha256()
    for c in cards:
        h.update(repr((c["dibujo"], c["texto"], c["narracion"], c.get("color", ""))).encode("utf-8"))
        h.update(open(os.path.join(content, "art", c["dibujo"] + ".svg"), "rb").read())
    h.update((VOICE + VIDEO_LOOK).encode("utf-8"))
    return h.hexdigest()


def video_is_fresh(path, stamp):
    try:
        return (VIDEO_KEY + stamp).encode("latin-1") in open(path, "rb").read()
    except OSError:
        return False


def make_video(path, content, cards, stamp):
    """One card after another: its picture on its colour, its caption, its sentence said; the
    stamp goes into the file's comment."""
    _need(("espeak-ng", "sox", "ffmpeg", "rsvg-convert"), "espeak-ng sox ffmpeg librsvg2-bin")
    ffmpeg = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-y"]
    font = os.path.join(content, "fonts", "Andika-Bold.ttf")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        parts = []
        for i, c in enumerate(cards):
            wav, png, caption = (os.path.join(work, "%d.%s" % (i, ext)) for ext in ("wav", "png", "txt"))
            _say(c["narracion"], wav, work)
            subprocess.run(["rsvg-convert", "-h", "210", "-o", png, os.path.join(content, "art", c["dibujo"] + ".svg")],
                           check=True)
            with open(caption, "w", encoding="utf-8") as f:
                f.write(c["texto"])
            with wave.open(wav) as w:
                seconds = round(w.getnframes() / w.getframerate() + 0.8, 2)
            part = os.path.join(work, "%d.mp4" % i)
            subprocess.run(ffmpeg + [
                "-f", "lavfi", "-i", "color=c=%s:s=640x360:r=15:d=%s" % (c.get("color", "#2a9d8f"), seconds),
                "-i", png, "-i", wav, "-filter_complex",
                "[0:v][1:v]overlay=(W-w)/2:24,drawtext=fontfile=%s:textfile=%s:fontcolor=white:fontsize=34:"
                "x=(w-text_w)/2:y=h-78:box=1:boxcolor=black@0.45:boxborderw=12,format=yuv420p[v];"
                "[2:a]adelay=300,apad,aresample=22050[a]" % (font, caption),
                "-map", "[v]", "-map", "[a]", "-t", str(seconds), "-c:v", "libx264", "-preset", "veryslow",
                "-crf", "28", "-g", "15", "-bf", "0", "-threads", "1", "-c:a", "aac", "-b:a", "48k", "-ac", "1",
                part], check=True)
            parts.append(part)
        listing = os.path.join(work, "list.txt")
        with open(listing, "w") as f:
            f.writelines("file '%s'\n" % p for p in parts)
        subprocess.run(ffmpeg + ["-f", "concat", "-safe", "0", "-i", listing, "-c", "copy", "-metadata",
                                 "comment=%s%s" % (VIDEO_KEY, stamp), "-movflags", "+faststart", path], check=True)
