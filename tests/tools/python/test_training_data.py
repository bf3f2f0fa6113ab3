"""tools/datagen/training_data.py against the engine's reading of the same bytes:
tests/data/selfplay-sample.txt lists, record by record, what the engine decodes from
tests/data/selfplay-sample.bin (tests/engine/full/training/training_data_test.cpp holds the
engine to it)."""
import numpy as np

import training_data
from conftest import TEST_DATA

SAMPLE = TEST_DATA / "selfplay-sample.bin"
PIECE_LETTERS = "PNBRQKpnbrqk"  # white pawn .. king, then black
CASTLING_LETTERS = "KQkq"  # the bits of the castling rights, lowest first
PROMOTION = 1  # the move kind of a promotion


def listing():
    lines = (TEST_DATA / "selfplay-sample.txt").read_text().splitlines()
    return [line for line in lines if not line.startswith("#")]


def square_text(square):
    return "abcdefgh"[square % 8] + str(square // 8 + 1)


def fen(board, black, castling, ep):
    ranks = []
    for rank in range(7, -1, -1):
        text, empty = "", 0
        for code in board[rank * 8 : rank * 8 + 8]:
            if code == training_data.NO_PIECE:
                empty += 1
                continue
            text += (str(empty) if empty else "") + PIECE_LETTERS[code]
            empty = 0
        ranks.append(text + (str(empty) if empty else ""))
    rights = "".join(letter for bit, letter in enumerate(CASTLING_LETTERS) if castling >> bit & 1)
    passed = square_text(ep) if ep < 64 else "-"
    return f"{'/'.join(ranks)} {'b' if black else 'w'} {rights or '-'} {passed} 0 1"


def move_text(bits):
    text = square_text(bits & 63) + square_text(bits >> 6 & 63)
    return text + ("nbrq"[bits >> 12 & 3] if bits >> 14 == PROMOTION else "")


def test_every_record_reads_as_the_engine_reads_it():
    records = training_data.read(SAMPLE)
    boards = training_data.boards(records)
    black = training_data.black_to_move(records)
    castling = training_data.castling(records)
    decoded = [
        f"{fen(boards[i], black[i], castling[i], record['ep'])};{move_text(record['move'])};"
        f"{record['score']};{record['result']};{record['flags']}"
        for i, record in enumerate(records)
    ]
    assert len(decoded) == 247
    assert decoded == listing()


def test_a_count_and_an_offset_read_a_stretch_of_the_file():
    whole = training_data.read(SAMPLE)
    assert training_data.read(SAMPLE, count=5, offset=240).tobytes() == whole[240:245].tobytes()
    assert training_data.read(SAMPLE, offset=245).tobytes() == whole[245:].tobytes()


def test_training_keeps_the_records_without_a_mark():
    flags = np.array([int(line.split(";")[-1]) for line in listing()])
    kept = training_data.quiet(training_data.read(SAMPLE))
    assert kept.tolist() == (flags == 0).tolist()
    assert 0 < kept.sum() < len(flags)
