#!/usr/bin/env python3
"""Runs the web pages' tests:
python3 run.py PAGES_FOLDER WATER_RENDER [EFFECT_PLAYER] [unittest options]
EFFECT_PLAYER is effectPlayer beside WATER_RENDER (as the build places them) unless given."""
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [here, os.path.join(here, "..", "..", "web")]

if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    os.environ["KELVRA_WEB_PAGES"] = os.path.abspath(sys.argv[1])
    os.environ["KELVRA_WATER_RENDER"] = os.path.abspath(sys.argv[2])
    rest = sys.argv[3:]
    if rest and not rest[0].startswith("-"):
        effect_player = rest.pop(0)
    else:
        effect_player = os.path.join(os.path.dirname(sys.argv[2]), "..", "..", "effectPlayer",
                                     "bin", "effectPlayer")
    os.environ["KELVRA_EFFECT_PLAYER"] = os.path.abspath(effect_player)
    import unittest
    unittest.main(module=None, argv=[sys.argv[0], "discover", "-s", here, "-p", "test_*.py",
                                     *rest])
