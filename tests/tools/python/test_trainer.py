"""The trainer end to end, as its user runs it: a few steps of training on the self-play sample,
the network written again from the float weights kept beside it, and the engine's scores with
that file against the float network's, which may differ by the rounding of the weights only."""
import hashlib
import subprocess
import sys

import pytest

from conftest import TEST_DATA, TRAINER, built_program

HIDDEN = "32"
# The rounding of the weights to 1/255 (inputs) and 1/256 (outputs) moves a small network's
# scores by a few centipawns; the engine's tests of its committed fixtures allow as much.
QUANTISATION_BOUND = 5.0


def run(*args, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)
    assert result.returncode == 0, f"{' '.join(map(str, args))}\n{result.stdout}{result.stderr}"
    return result.stdout


def train(*args):
    return run(sys.executable, TRAINER, *args, "--hidden", HIDDEN, "--threads", "2")


@pytest.fixture(scope="module")
def trained(tmp_path_factory):
    """A network of a few steps with the float network's scores of a few positions: one
    "FEN;float score;integer score" line each."""
    folder = tmp_path_factory.mktemp("trainer")
    network, scores = folder / "net.nnue", folder / "scores.txt"
    train("fixture", TEST_DATA / "selfplay-sample.bin", "--out", network, "--outputs", scores)
    lines = [line.split(";") for line in scores.read_text().splitlines() if line[:1] != "#"]
    return network, [(fen, float(score), int(whole)) for fen, score, whole in lines]


def test_export_writes_the_network_that_training_wrote(trained, tmp_path):
    network, _ = trained
    again = tmp_path / "again.nnue"
    train("export", f"{network}.pt", "--out", again)
    assert again.read_bytes() == network.read_bytes()


def test_the_engine_scores_as_the_float_network_does(trained):
    network, positions = trained
    assert len(positions) >= 8
    fens = "".join(fen + "\n" for fen, _, _ in positions)
    engine = [int(line) for line in
              run(built_program("korvalen-network-scores"), network, input=fens).split()]
    assert len(engine) == len(positions)
    for (fen, score, whole), ours in zip(positions, engine):
        assert abs(ours - score) <= QUANTISATION_BOUND, f"{fen}: {ours} against {score:.3f}"
        # The trainer's model of the integer inference is the engine's to the centipawn.
        assert ours == whole, fen
    # A network that scored everything alike would pass the bound only by chance.
    assert len(set(engine)) > len(engine) // 2


def test_the_program_plays_with_the_file_and_names_it(trained):
    """The program names the network it plays with by the start of its file's SHA-256."""
    network, _ = trained
    script = (f"uci\nsetoption name EvalFile value {network}\nisready\n"
              "position startpos moves e2e4\ngo depth 3\n")
    lines = run(built_program("korvalen"), input=script).splitlines()
    told = [line for line in lines[lines.index("uciok"):] if line.startswith("info string")]
    name = hashlib.sha256(network.read_bytes()).hexdigest()[:12]
    assert told[-1] == f"info string network {name} ({network})", told
    assert lines[-1].startswith("bestmove "), lines
