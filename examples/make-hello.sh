#!/usr/bin/env bash
# Writes hello.slc beside this script: a tiny compiled SALT script whose code
# area holds two global variables, a 20-character string that starts out as
# "Hello, world!" and an integer that starts out as 42.
set -euo pipefail
cd "$(dirname "$0")"
{
    # header: magic 0B 1D, signature 2B 1A, 2 spare bytes,
    # codeSize 28 (1C 00), 2 spare bytes, mainOffset 0
    printf '\x0b\x1d\x2b\x1a\x00\x00\x1c\x00\x00\x00\x00\x00'
    # string global, short form: tag 18, size 20, then 21 bytes of storage
    printf '\x18\x14Hello, world!\x00\x00\x00\x00\x00\x00\x00\x00'
    # integer global: tag 1A, then the value 42 in 4 little-endian bytes
    printf '\x1a\x2a\x00\x00\x00'
} > hello.slc
