#!/usr/bin/env python3
"""Writes data/v32_quest_manifest.json: every object key of the step quests, read from their tables in
game/quests/v29_quests.cpp and v30_quests.cpp (version 29 and 30). Step 0 is the guide, steps 1..n-1 the
objects; the closing step is done at the guide. Run from the project folder after changing a table."""

import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
TABLES = [(29, ROOT / "game/quests/v29_quests.cpp"), (30, ROOT / "game/quests/v30_quests.cpp")]
OUT = ROOT / "data/v32_quest_manifest.json"

QUEST = re.compile(r'^\s*\{"([a-z_]+)",\s*$')
STEP = re.compile(r'\{"[^"]+", \{-?[0-9.]+, -?[0-9.]+, -?[0-9.]+\}\}')


def quests(path):
    """(id, number of steps) of each row of the file's quests() table, in order."""
    text = path.read_text(encoding="utf-8")
    start = text.index("const std::vector<Quest>& quests()")
    body = text[start:text.index("return table;", start)]
    rows = []
    for line in body.splitlines():
        found = QUEST.match(line)
        if found:
            rows.append([found.group(1), 0])
        elif rows:
            rows[-1][1] += len(STEP.findall(line))
    return rows


def main():
    validated = {}
    for version, path in TABLES:
        for quest_id, steps in quests(path):
            if steps == 0:
                sys.exit(f"{path.name}: quest {quest_id} has no steps")
            for step in range(steps):
                validated[f"v{version}:{quest_id}:{step}"] = True
    OUT.write_text(json.dumps({"validated": validated}, ensure_ascii=False, indent=2) + "\n", encoding="utf-8")
    print(f"{OUT.relative_to(ROOT)}: {len(validated)} keys")


if __name__ == "__main__":
    main()
