"""Trains the full engine's evaluation network from the positions of tools/datagen.

The network: 768 inputs per side (piece colour, type and square, seen from that side: its own
pieces first, the board turned for black), HIDDEN neurons per side with a squared clipped ReLU,
one output from both sides' neurons, the side to move's first, with weights of its own for each
of eight output buckets (by the number of pieces on the board: (pieces - 2) / 4); the output
times 400 is centipawns. The loss: the squared error between sigmoid(centipawns / K) and a mix
of the game's result and sigmoid(search score / K), where K is the scale at which the data's
scores best foretell its results (fitted unless given), so that both halves of the target agree
on what a score means. Weights are clipped during training so that the quantised network (input weights
and biases times QA = 255, output weights times QB = 256, output bias times QA * QB) fits the
engine's 16-bit arithmetic.

    /usr/bin/python3 tools/train/train.py train [DATA...] [--store [DIR]] --out NET.nnue
                     [--minutes 30] [--threads 4] [--epochs N] [--drop-epoch N]
                     [--result-weight X] [--score-scale K] [--start NET.nnue.pt]
                     [--store-network HASH] [--keep-duplicates]
    /usr/bin/python3 tools/train/train.py fixture DATA --out NET.nnue --outputs OUTPUTS.txt
    /usr/bin/python3 tools/train/train.py export NET.nnue.pt --out NET.nnue

`export` writes the network file again from the float weights that training keeps beside it.
`fixture` trains a small network for a few steps and writes, beside it, the float network's
score of a few positions (one "FEN;centipawns" line each), which the engine's tests compare with
its quantised inference. The records (src/engine/full/training/training_data.h) are read by
tools/datagen/training_data.py; `--store` adds the files of the data store's manifest
(tools/datagen/store.py). A position that comes back, in one file or across files, is trained
on once, with its first record, unless --keep-duplicates.
"""

import argparse
import os
import struct
import sys
import time

import numpy as np
import torch
from torch import nn

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "datagen"))
import store  # noqa: E402  (the data store's manifest)
import training_data  # noqa: E402  (the one reader of the record format)

INPUTS = 768
PADDING = INPUTS  # the feature row of an empty slot
QA = 255
QB = 256
SCALE = 400
# The bounds of the weights: 1.98 * QA fits any position's sum in 16 bits; an output weight of at
# most 128 / QB keeps a clipped value times the weight in 16 bits.
WEIGHT_CLIP = 1.98
OUTPUT_CLIP = 127 / QB
FEATURE_SLICE = 500_000
BUCKETS = 8


def read_records(paths, keep_duplicates=False):
    """The quiet records of the files: training skips the ones datagen marked, and a position
    that came back in another game or file counts once (its first record)."""
    parts = []
    for path in paths:
        records = training_data.read(path)
        parts.append(records[training_data.quiet(records)])
    records = np.concatenate(parts)
    if keep_duplicates:
        return records
    kept = training_data.without_duplicates(records)
    print(f"{len(records) - len(kept)} duplicate positions dropped", flush=True)
    return kept


def data_files(args):
    """The files named, and those of the data store with --store."""
    files = list(args.data)
    if args.store is not None:
        folder = store.folder(args.store or None)
        if folder is None:
            sys.exit("no store folder: give --store DIR or set KORVALEN_TRAINING_STORE or HOME")
        files += store.paths(folder, args.store_network or None)
    if not files:
        sys.exit("no data: name files or give --store")
    return files


def fitted_score_scale(records):
    """The K of sigmoid(score / K) that foretells the games' results best (least squares)."""
    sample = records[:: max(len(records) // 1_000_000, 1)]
    scores = sample["score"].astype(np.float64)
    results = (sample["result"].astype(np.float64) + 1.0) / 2.0
    def error(scale):
        return float(((1.0 / (1.0 + np.exp(-scores / scale)) - results) ** 2).mean())
    low, high = 50.0, 1000.0
    for _ in range(40):  # the error has one minimum: a golden-section search
        a, b = high - 0.618 * (high - low), low + 0.618 * (high - low)
        if error(a) < error(b):
            high = b
        else:
            low = a
    return (low + high) / 2.0


def features(records, mirrored=False):
    """The feature rows of the side to move's and the other side's view, (N, 32) each,
    padded with PADDING, and the output bucket of each position; `mirrored`: of the positions
    with files a and h swapped. Built a slice at a time: the intermediate arrays are many times
    the size of the result."""
    if len(records) > FEATURE_SLICE:
        parts = [features(records[start:start + FEATURE_SLICE], mirrored)
                 for start in range(0, len(records), FEATURE_SLICE)]
        return tuple(np.concatenate([part[i] for part in parts]) for i in range(3))
    count = len(records)
    boards = training_data.boards(records)
    rows, squares = np.nonzero(boards != training_data.NO_PIECE)
    pieces = boards[rows, squares].astype(np.int64)
    if mirrored:
        squares = squares ^ 7
    # The k-th piece of a position goes into its k-th slot.
    starts = np.concatenate([[0], np.cumsum(np.bincount(rows, minlength=count))[:-1]])
    slots = np.arange(len(rows)) - starts[rows]
    colour, kind = pieces // 6, pieces % 6
    white_view = (colour * 6 + kind) * 64 + squares
    black_view = ((1 - colour) * 6 + kind) * 64 + (squares ^ 56)
    black_to_move = training_data.black_to_move(records)[rows]
    stm = np.full((count, 32), PADDING, np.int16)
    nstm = np.full((count, 32), PADDING, np.int16)
    stm[rows, slots] = np.where(black_to_move, black_view, white_view)
    nstm[rows, slots] = np.where(black_to_move, white_view, black_view)
    pieces_on_board = np.bincount(rows, minlength=count)
    bucket = np.clip((pieces_on_board - 2) // 4, 0, BUCKETS - 1).astype(np.int8)
    return stm, nstm, bucket


def fen_records(fens):
    """Records of FEN positions (placement and side only), for scoring them."""
    records = np.zeros(len(fens), training_data.RECORD_DTYPE)
    codes = {c: i for i, c in enumerate("PNBRQKpnbrqk")}
    for index, fen in enumerate(fens):
        placement, side = fen.split()[:2]
        board = {}
        for rank_index, rank in enumerate(placement.split("/")):
            file = 0
            for char in rank:
                if char.isdigit():
                    file += int(char)
                else:
                    board[(7 - rank_index) * 8 + file] = codes[char]
                    file += 1
        occupancy = 0
        nibbles = []
        for square in sorted(board):
            occupancy |= 1 << square
            nibbles.append(board[square])
        nibbles += [0] * (32 - len(nibbles))
        records[index]["occupancy"] = occupancy
        records[index]["pieces"] = [nibbles[i] | (nibbles[i + 1] << 4) for i in range(0, 32, 2)]
        records[index]["state"] = 1 if side == "b" else 0
    return records


class Network(nn.Module):
    def __init__(self, hidden):
        super().__init__()
        self.hidden = hidden
        self.inputs = nn.EmbeddingBag(INPUTS + 1, hidden, mode="sum", padding_idx=PADDING)
        self.input_bias = nn.Parameter(torch.zeros(hidden))
        self.output = nn.Linear(2 * hidden, BUCKETS)
        with torch.no_grad():
            self.inputs.weight.normal_(0.0, 0.1)
            self.inputs.weight[PADDING].zero_()

    def forward(self, stm, nstm, bucket):
        us = torch.clamp(self.inputs(stm) + self.input_bias, 0.0, 1.0)
        them = torch.clamp(self.inputs(nstm) + self.input_bias, 0.0, 1.0)
        outputs = self.output(torch.cat([us * us, them * them], dim=1))
        return outputs.gather(1, bucket.long()[:, None]).squeeze(1)

    def load(self, path):
        """The float weights of `path`; those of a network of one bucket give every bucket its
        output, from which training goes on."""
        state = torch.load(path)
        for name in ("output.weight", "output.bias"):
            if state[name].shape[0] == 1:
                state[name] = state[name].repeat(BUCKETS, *([1] * (state[name].dim() - 1)))
        self.load_state_dict(state)

    def clip(self):
        with torch.no_grad():
            self.inputs.weight.clamp_(-WEIGHT_CLIP, WEIGHT_CLIP)
            self.input_bias.clamp_(-WEIGHT_CLIP, WEIGHT_CLIP)
            self.output.weight.clamp_(-OUTPUT_CLIP, OUTPUT_CLIP)

    def centipawns(self, stm, nstm, bucket):
        with torch.no_grad():
            return self.forward(stm, nstm, bucket) * SCALE


def write_network(model, path):
    """The quantised network as the engine reads it (src/engine/full/nnue/network.h)."""
    model.clip()
    hidden = model.hidden
    weights = model.inputs.weight.detach()[:INPUTS]
    input_weights = torch.round(weights * QA).to(torch.int16).numpy()
    input_bias = torch.round(model.input_bias.detach() * QA).to(torch.int16).numpy()
    output_weights = torch.round(model.output.weight.detach() * QB).to(torch.int16).numpy()
    output_biases = torch.round(model.output.bias.detach().double() * QA * QB).to(torch.int32)
    with open(path, "wb") as file:
        file.write(b"KVNN" + struct.pack("<III", 2, hidden, BUCKETS))
        file.write(input_weights.astype("<i2").tobytes())
        file.write(input_bias.astype("<i2").tobytes())
        file.write(output_weights.astype("<i2").tobytes())
        file.write(output_biases.numpy().astype("<i4").tobytes())


def targets(records, result_weight, score_scale):
    result = (records["result"].astype(np.float32) + 1.0) / 2.0
    # The logistic curve through tanh, which cannot overflow on the scores of won positions.
    score = 0.5 + 0.5 * np.tanh(records["score"].astype(np.float32) / (2.0 * score_scale))
    return (result_weight * result + (1.0 - result_weight) * score).astype(np.float32)


def tensors(records, result_weight, score_scale):
    """The inputs of both views (int16, to hold many millions), the buckets and the targets."""
    stm, nstm, bucket = features(records)
    target = torch.from_numpy(targets(records, result_weight, score_scale))
    return torch.from_numpy(stm), torch.from_numpy(nstm), torch.from_numpy(bucket), target


def mirrored_rows(rows, flip):
    """The feature rows with files a and h swapped in the positions where `flip` is set: the
    file is the row's lowest three bits, and the padding row stays."""
    flipped = torch.where(rows == PADDING, rows, rows ^ 7)
    return torch.where(flip[:, None], flipped, rows)


def batch_inputs(stm, nstm, index, mirror, generator):
    """A batch's rows as the embedding wants them. The network sees neither castling rights
    nor the move number: with `mirror` a random half of the positions have their files
    swapped, which doubles the data at no cost in memory."""
    us, them = stm[index].to(torch.int32), nstm[index].to(torch.int32)
    if mirror:
        flip = torch.rand(len(us), generator=generator) < 0.5
        us, them = mirrored_rows(us, flip), mirrored_rows(them, flip)
    return us, them


def win_chance(model, stm, nstm, bucket, score_scale):
    return torch.sigmoid(model(stm, nstm, bucket) * (SCALE / score_scale))


def evaluate_loss(model, stm, nstm, bucket, target, batch, score_scale):
    total = 0.0
    with torch.no_grad():
        for start in range(0, len(target), batch):
            end = start + batch
            predicted = win_chance(model, stm[start:end].to(torch.int32),
                                   nstm[start:end].to(torch.int32), bucket[start:end],
                                   score_scale)
            total += float(((predicted - target[start:end]) ** 2).sum())
    return total / max(len(target), 1)


def learning_rate(args, epoch):
    """Of the epoch (from 1): falling by `lr_decay` an epoch, and by `drop_factor` more from
    `drop_epoch` on, where the finer steps settle the weights."""
    rate = args.lr * args.lr_decay ** (epoch - 1)
    if args.drop_epoch and epoch >= args.drop_epoch:
        rate *= args.drop_factor
    return rate


def train(args):
    torch.set_num_threads(args.threads)
    torch.manual_seed(args.seed)
    records = read_records(data_files(args), args.keep_duplicates)
    if args.limit:
        records = records[: args.limit]
    print(f"{len(records)} positions after skipping the marked ones", flush=True)
    score_scale = args.score_scale or fitted_score_scale(records)
    print(f"score scale K {score_scale:.1f}, result weight {args.result_weight}", flush=True)
    order = np.random.default_rng(args.seed).permutation(len(records))
    held = max(len(records) // 50, 1)
    test = tensors(records[order[:held]], args.result_weight, score_scale)
    stm, nstm, bucket, target = tensors(records[order[held:]], args.result_weight, score_scale)
    del records, order
    generator = torch.Generator().manual_seed(args.seed)

    model = Network(args.hidden)
    if args.start:
        model.load(args.start)
    optimiser = torch.optim.Adam(model.parameters(), lr=args.lr)
    deadline = time.time() + args.minutes * 60
    epoch = 0
    while epoch < args.epochs and time.time() < deadline:
        epoch += 1
        started = time.time()
        rate = learning_rate(args, epoch)
        for group in optimiser.param_groups:
            group["lr"] = rate
        shuffle = torch.randperm(len(target), generator=generator)
        total, seen = 0.0, 0
        for start in range(0, len(target), args.batch):
            index = shuffle[start : start + args.batch]
            us, them = batch_inputs(stm, nstm, index, args.mirror, generator)
            predicted = win_chance(model, us, them, bucket[index], score_scale)
            loss = ((predicted - target[index]) ** 2).mean()
            optimiser.zero_grad()
            loss.backward()
            optimiser.step()
            model.clip()
            total += float(loss) * len(index)
            seen += len(index)
            if time.time() >= deadline:
                break
        test_loss = evaluate_loss(model, *test, args.batch, score_scale)
        print(f"epoch {epoch}: lr {rate:.2e}  train loss {total / seen:.6f}  test loss "
              f"{test_loss:.6f}  {time.time() - started:.0f} s", flush=True)
        write_network(model, args.out)
        torch.save(model.state_dict(), args.out + ".pt")
    print(f"wrote {args.out} after {epoch} epochs", flush=True)
    return model


FIXTURE_FENS = [
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "6k1/5ppp/8/8/8/8/PP6/4K2R b K - 0 1",
    "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",
    "2rq1rk1/pb1nbppp/1p2pn2/2pp4/2PP4/1P2PNP1/PB2QPBP/RN3RK1 b - - 0 11",
]


def quantised_scores(path, stm, nstm, buckets):
    """The scores the engine's integer inference gives with the network file, in numpy."""
    data = open(path, "rb").read()
    hidden, count = struct.unpack("<II", data[8:16])
    at = 16
    weights = np.frombuffer(data, "<i2", INPUTS * hidden, at).reshape(INPUTS, hidden)
    at += 2 * INPUTS * hidden
    bias = np.frombuffer(data, "<i2", hidden, at).astype(np.int64)
    at += 2 * hidden
    outputs = np.frombuffer(data, "<i2", count * 2 * hidden, at).reshape(count, 2 * hidden)
    at += 2 * count * 2 * hidden
    output_biases = np.frombuffer(data, "<i4", count, at)
    weights = np.vstack([weights, np.zeros((1, hidden), np.int16)]).astype(np.int64)
    scores = []
    for us, them, bucket in zip(stm, nstm, buckets):
        output = outputs[bucket].astype(np.int64)
        ours = np.clip(bias + weights[us].sum(axis=0), 0, QA)
        theirs = np.clip(bias + weights[them].sum(axis=0), 0, QA)
        total = int((ours * ours * output[:hidden]).sum() + (theirs * theirs * output[hidden:]).sum())
        value = int(total / QA) + int(output_biases[bucket])  # C++ divides toward zero
        scores.append(int(value * SCALE / (QA * QB)))
    return scores


def fixture(args):
    args.epochs, args.minutes, args.mirror, args.keep_duplicates = 8, 5, False, True
    model = train(args)
    stm, nstm, bucket = (torch.from_numpy(part.astype(np.int32)) for part in
                         features(fen_records(FIXTURE_FENS)))
    scores = model.centipawns(stm, nstm, bucket).tolist()
    quantised = quantised_scores(args.out, stm.numpy(), nstm.numpy(), bucket.numpy())
    with open(args.outputs, "w") as file:
        file.write("# FEN;the float network's score;the quantised network's score, in centipawns "
                   "for the side to move, as the trainer computed them.\n")
        for fen, score, whole in zip(FIXTURE_FENS, scores, quantised):
            file.write(f"{fen};{score:.3f};{whole}\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("command", choices=["train", "fixture", "export"],
                        help="train a network; fixture: the tests' small network and its float "
                        "scores; export: a network file from float weights")
    parser.add_argument("data", nargs="*",
                        help="files of tools/datagen; export: the float weights NET.nnue.pt")
    parser.add_argument("--store", nargs="?", const="", default=None, metavar="DIR",
                        help="train on the files of the data store too (tools/datagen/store.py; "
                        "its usual folder without DIR)")
    parser.add_argument("--store-network", metavar="HASH",
                        help="with --store: only the files of the network of this short hash")
    parser.add_argument("--keep-duplicates", action="store_true",
                        help="train on every record of a position that comes back")
    parser.add_argument("--out", required=True, help="the network file to write")
    parser.add_argument("--outputs", help="fixture: the file of float scores to write")
    parser.add_argument("--hidden", type=int, default=256,
                        help="hidden neurons a side, at most 256 (format 2) (%(default)s)")
    parser.add_argument("--epochs", type=int, default=1000,
                        help="stop after this many epochs (%(default)s)")
    parser.add_argument("--minutes", type=float, default=30,
                        help="or after this many minutes (%(default)s)")
    parser.add_argument("--threads", type=int, default=4,
                        help="torch threads; fewer train faster on a loaded machine "
                        "(%(default)s)")
    parser.add_argument("--batch", type=int, default=16384,
                        help="positions a step (%(default)s)")
    parser.add_argument("--lr", type=float, default=1e-3,
                        help="Adam's learning rate at the first epoch (%(default)s)")
    parser.add_argument("--lr-decay", type=float, default=0.92,
                        help="the learning rate's factor from one epoch to the next (%(default)s)")
    parser.add_argument("--drop-epoch", type=int, default=0,
                        help="the epoch from which the learning rate is cut by --drop-factor "
                        "(0: never)")
    parser.add_argument("--drop-factor", type=float, default=0.1,
                        help="that cut (%(default)s)")
    parser.add_argument("--result-weight", type=float, default=0.4,
                        help="the game result's share of the target, the rest the score's "
                        "(%(default)s)")
    parser.add_argument("--score-scale", type=float, default=0,
                        help="K of sigmoid(score / K); 0: fitted to the data's results")
    parser.add_argument("--start", help="the float weights NET.nnue.pt to go on training from")
    parser.add_argument("--limit", type=int, default=0, help="use at most this many positions")
    parser.add_argument("--no-mirror", dest="mirror", action="store_false",
                        help="train without positions mirrored from a to h")
    parser.add_argument("--seed", type=int, default=1,
                        help="the seed of the held-back positions, the order and the mirroring "
                        "(%(default)s)")
    args = parser.parse_args()
    if args.command != "train" and not args.data:
        sys.exit(f"{args.command} needs a file")
    if args.command == "export":
        model = Network(args.hidden)
        model.load(args.data[0])
        write_network(model, args.out)
    elif args.command == "fixture":
        if not args.outputs:
            sys.exit("fixture needs --outputs")
        fixture(args)
    else:
        train(args)


if __name__ == "__main__":
    main()
