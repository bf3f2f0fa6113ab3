"""Reads the training data files of korvalen-datagen (the record format of
src/engine/full/training/training_data.h) into numpy arrays, for trainers in Python.

    import training_data
    records = training_data.read("games.bin")        # a structured array, one row per record
    boards = training_data.boards(records)           # (n, 64) piece codes, 12 for an empty square
    records = training_data.without_duplicates(records)  # each position once, across files too
"""
import numpy as np

RECORD_DTYPE = np.dtype([
    ("occupancy", "<u8"),
    ("pieces", "u1", (16,)),
    ("score", "<i2"),
    ("move", "<u2"),
    ("result", "i1"),
    ("flags", "u1"),
    ("state", "u1"),
    ("ep", "u1"),
])
assert RECORD_DTYPE.itemsize == 32

FLAG_IN_CHECK = 1
FLAG_CAPTURE = 2
FLAG_PROMOTION = 4
FLAG_OPENING = 8
FLAG_MATE = 16
NO_PIECE = 12
KEY_SLICE = 1 << 22


def read(path, count=-1, offset=0):
    """`count` records (all by default) from record number `offset` on."""
    return np.fromfile(path, dtype=RECORD_DTYPE, count=count, offset=offset * RECORD_DTYPE.itemsize)


def black_to_move(records):
    return (records["state"] & 1).astype(bool)


def castling(records):
    """White short, white long, black short, black long as bits 0-3."""
    return (records["state"] >> 1) & 15


def boards(records):
    """The piece code of every square (a1 = 0), NO_PIECE where the square is empty."""
    n = len(records)
    occupancy = records["occupancy"]
    bits = ((occupancy[:, None] >> np.arange(64, dtype=np.uint64)) & np.uint64(1)).astype(bool)
    nibbles = np.empty((n, 32), dtype=np.uint8)
    nibbles[:, 0::2] = records["pieces"] & 15
    nibbles[:, 1::2] = records["pieces"] >> 4
    # The k-th occupied square holds the k-th nibble.
    order = np.cumsum(bits, axis=1) - 1
    result = np.full((n, 64), NO_PIECE, dtype=np.uint8)
    rows, squares = np.nonzero(bits)
    result[rows, squares] = nibbles[rows, order[rows, squares]]
    return result


def position_keys(records):
    """A 64-bit key of each record's position (placement, side to move, castling rights and
    en-passant square; not the score, move or result): records of the same position have the
    same key, others almost surely not. Computed a slice at a time, to keep memory low."""
    if len(records) > KEY_SLICE:
        return np.concatenate([position_keys(records[start:start + KEY_SLICE])
                               for start in range(0, len(records), KEY_SLICE)])
    raw = records.view(np.uint8).reshape(len(records), RECORD_DTYPE.itemsize)
    words = [raw[:, start:start + 8].copy().view("<u8")[:, 0] for start in (0, 8, 16)]
    words.append(raw[:, 30].astype(np.uint64) | (raw[:, 31].astype(np.uint64) << np.uint64(8)))
    key = np.zeros(len(records), np.uint64)
    with np.errstate(over="ignore"):
        for index, word in enumerate(words):
            mixed = (word + np.uint64(0x9E3779B97F4A7C15 * (index + 1) % (1 << 64))) \
                * np.uint64(0xBF58476D1CE4E5B9)
            mixed ^= mixed >> np.uint64(31)
            key = (key ^ mixed) * np.uint64(0x94D049BB133111EB)
    return key ^ (key >> np.uint64(29))


def without_duplicates(records):
    """The records with each position only once, at its first place."""
    _, first = np.unique(position_keys(records), return_index=True)
    return records[np.sort(first)]


def quiet(records):
    """The records that training on static scores keeps: no check, no capture or promotion
    played, out of the opening, no mate score."""
    skip = FLAG_IN_CHECK | FLAG_CAPTURE | FLAG_PROMOTION | FLAG_OPENING | FLAG_MATE
    return (records["flags"] & skip) == 0
