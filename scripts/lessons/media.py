"""The lessons' clips and pictures. Each made file carries what it was made from: a clip its spoken
text and voice in its Vorbis comments, a picture the SHA-256 of its SVG source in a PNG text chunk.
So a file is made again only when its source changed, and the check (which has neither the voice nor
the renderer) can still tell a stale file from a fresh one."""
import hashlib
import os
import shutil
import struct
import subprocess
import tempfile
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


def speak(path, text):
    """Synthesises the text into an Ogg Vorbis clip at path."""
    for tool in ("espeak-ng", "sox", "oggenc"):
        if not shutil.which(tool):
            raise SystemExit("make_lessons: %s is missing (apt-get install espeak-ng sox vorbis-tools)" % tool)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        raw, wav = os.path.join(work, "raw.wav"), os.path.join(work, "clip.wav")
        voice = VOICE.split()
        subprocess.run([voice[0], "-v", voice[1]] + voice[2:] + ["-w", raw, "--", text], check=True)
        # Mono 44.1 kHz, silence trimmed to a short pad, peaks at -1 dBFS; -R repeats exactly.
        subprocess.run(["sox", "-R", raw, "-r", "44100", "-c", "1", wav, "silence", "1", "0.02", "0.5%",
                        "reverse", "silence", "1", "0.02", "0.5%", "reverse", "pad", "0.05", "0.1", "norm", "-1"],
                       check=True)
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
    if not shutil.which("rsvg-convert"):
        raise SystemExit("make_lessons: rsvg-convert is missing (apt-get install librsvg2-bin)")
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
