#!/bin/sh
# Installs what the trainer needs, Debian's PyTorch and NumPy, unless the system's Python has
# them already; then names the interpreter to run tools/train/train.py with. The engine's build
# and tests need none of this.
set -e
PYTHON=/usr/bin/python3
if ! "$PYTHON" -c 'import torch, numpy' 2>/dev/null; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO=sudo; fi
    $SUDO apt-get install -y python3-torch python3-numpy
fi
"$PYTHON" -c 'import torch, numpy; print("torch", torch.__version__, "numpy", numpy.__version__)'
echo "train with: $PYTHON tools/train/train.py"
