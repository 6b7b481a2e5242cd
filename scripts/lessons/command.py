"""make_lessons: every lesson source of content/lessons/ made into its scene, screen templates,
clip sources and clips, the videos it describes, the lesson HUD, the pictures of content/art/ and
the lessons' milestones.

    python3 scripts/make_lessons.py            make what is out of date
    python3 scripts/make_lessons.py --check    change nothing; list what is out of date (exit 1)

Clips are made only when their text changed, pictures only when their SVG changed, videos only
when their cards or pictures changed."""
import argparse
import glob
import json
import os
import re
import sys

from . import hud, media
from .lesson import GENERATED, Lesson, dump
from .page import LessonError

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
# Folders whose files only this command writes: a file there that it no longer makes goes.
OWNED = ["templates/lessons", "resources/lessons", "audio/lessons", "images/art"]
PROGRESS = "resources/TovraProgress.json"


def sources():
    return sorted(glob.glob(os.path.join(CONTENT, "lessons", "*.toml")))


def progress_file(lessons):
    """TovraProgress.json with each lesson's milestone waiting for its closing screen."""
    path = os.path.join(CONTENT, PROGRESS)
    text = open(path, encoding="utf-8").read()
    data = json.loads(re.sub(r"^\s*//.*$", "", text, flags=re.M))
    finals = {l.id: l.final_topic for l in lessons}
    for m in data["settings"]["milestones"]:
        if m["lessonID"] in finals:
            if finals[m["lessonID"]]:
                m["lastTopicID"] = finals[m["lessonID"]]
            else:
                m.pop("lastTopicID", None)
    lines = ['{', '  "type": "TovraProgress",', '  "settings": {', '    "milestones": [']
    items = ["      " + json.dumps(m, ensure_ascii=False) for m in data["settings"]["milestones"]]
    lines.append(",\n".join(items))
    lines += ['    ]', '  }', '}']
    return "\n".join(lines) + "\n"


def build_all():
    lessons = [Lesson(CONTENT, path).build() for path in sources()]
    files, clips, videos = {}, {}, {}
    scenes = set()
    for l in lessons:
        if l.scene in scenes:
            raise LessonError("%s: otra lección ya se llama \"%s\"" % (l.source_name, l.scene))
        scenes.add(l.scene)
        files.update(l.files)
        clips.update(l.clips)
        for rel, cards in l.videos.items():
            if rel in videos and videos[rel] != cards:
                raise LessonError("%s: otra lección ya hace el video %s" % (l.source_name, rel))
            videos[rel] = cards
    files["templates/lessons/HUD.json"] = dump(hud.template(), [
        GENERATED % "scripts/lessons/hud.py", "The lesson HUD: exit, help, repeat, continue and the exit question."])
    files[PROGRESS] = progress_file(lessons)
    arts = {os.path.splitext(os.path.basename(p))[0] for p in glob.glob(os.path.join(CONTENT, "art", "*.svg"))}
    return lessons, files, clips, arts, videos


def owned_files():
    out = set()
    for folder in OWNED:
        for path in glob.glob(os.path.join(CONTENT, folder, "**", "*"), recursive=True):
            if os.path.isfile(path):
                out.add(os.path.relpath(path, CONTENT))
    return out


def stale(files, clips, arts, videos):
    """What is out of date, as (kind, content-relative path) pairs; videos last, after the
    pictures."""
    out = []
    for rel, text in sorted(files.items()):
        path = os.path.join(CONTENT, rel)
        if not os.path.exists(path) or open(path, encoding="utf-8").read() != text:
            out.append(("file", rel))
    for rel, text in sorted(clips.items()):
        if not media.clip_is_fresh(os.path.join(CONTENT, rel), text):
            out.append(("clip", rel))
    for name in sorted(arts):
        png = "images/art/%s.png" % name
        if not media.picture_is_fresh(os.path.join(CONTENT, "art", name + ".svg"), os.path.join(CONTENT, png)):
            out.append(("picture", png))
    made = set(files) | set(clips) | {"images/art/%s.png" % a for a in arts}
    for rel in sorted(owned_files() - made):
        out.append(("extra", rel))
    for rel, cards in sorted(videos.items()):
        if not media.video_is_fresh(os.path.join(CONTENT, rel), media.video_stamp(CONTENT, cards)):
            out.append(("video", rel))
    return out


def build_scene_listed(lessons):
    text = open(os.path.join(CONTENT, "scenes", "build.json"), encoding="utf-8").read()
    listed = json.loads(re.sub(r"^\s*//.*$", "", text, flags=re.M))["scenes"]
    return [l.scene for l in lessons if l.scene not in listed]


def main(argv):
    parser = argparse.ArgumentParser(prog="make_lessons", description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="change nothing; fail when something is out of date")
    args = parser.parse_args(argv)
    try:
        lessons, files, clips, arts, videos = build_all()
    except LessonError as e:
        print("make_lessons: %s" % e, file=sys.stderr)
        return 2
    missing = build_scene_listed(lessons)
    todo = stale(files, clips, arts, videos)
    if args.check:
        for kind, rel in todo:
            print("out of date (%s): content/%s" % (kind, rel))
        for scene in missing:
            print("not in content/scenes/build.json: %s" % scene)
        if todo or missing:
            print("make_lessons: run python3 scripts/make_lessons.py and commit what it changes", file=sys.stderr)
            return 1
        return 0
    for kind, rel in todo:
        path = os.path.join(CONTENT, rel)
        if kind == "file":
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(files[rel])
        elif kind == "clip":
            media.speak(path, clips[rel])
        elif kind == "picture":
            name = os.path.splitext(os.path.basename(rel))[0]
            media.render(os.path.join(CONTENT, "art", name + ".svg"), path)
        elif kind == "video":
            media.make_video(path, CONTENT, videos[rel], media.video_stamp(CONTENT, videos[rel]))
        elif kind == "extra":
            os.remove(path)
        print("%s: content/%s" % ({"extra": "removed"}.get(kind, "made"), rel))
    for scene in missing:
        print("make_lessons: add \"%s\" to content/scenes/build.json" % scene, file=sys.stderr)
    return 1 if missing else 0
