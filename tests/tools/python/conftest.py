"""What the tests of the Python tools share: the repository's folders, the records reader on the
import path, and the programs of the release build (KORVALEN_BUILD_DIR, build/ by default)."""
import os
import pathlib
import sys

import pytest

REPOSITORY = pathlib.Path(__file__).resolve().parents[3]
TEST_DATA = REPOSITORY / "tests" / "data"
TRAINER = REPOSITORY / "tools" / "train" / "train.py"
sys.path.insert(0, str(REPOSITORY / "tools" / "datagen"))


def built_program(name):
    """The path of a program of the build; a test that needs an absent one fails, saying how to
    build it."""
    build = pathlib.Path(os.environ.get("KORVALEN_BUILD_DIR", REPOSITORY / "build"))
    path = build / name
    if not path.is_file():
        pytest.fail(f"{path} is missing: build the programs first (make test-python does)")
    return path
