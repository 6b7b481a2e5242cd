"""A screen that tells part of the story: its pictures and lines, and continue once it was told."""
from ..page import message
from ..widgets import story

KIND = "escuchar"


def build(page):
    story(page, 80, 190, 1200, 660)
    page.end_messages.append(message("screen", "Done"))
