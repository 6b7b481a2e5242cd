#!/usr/bin/env python3
"""Makes the lessons from their sources in content/lessons/ (see content/lessons/README.md): the
scenes, screen templates, narration clips (espeak-ng, sox, vorbis-tools), pictures (rsvg-convert,
from content/art/) and the videos the lessons describe (ffmpeg). `--check` changes nothing and fails
when anything is out of date; it needs none of those tools, only Python 3.11."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True

from lessons.command import main  # noqa: E402

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
