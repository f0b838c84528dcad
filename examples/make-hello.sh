#!/usr/bin/env bash
# Writes hello.slc beside this script: a tiny compiled SALT script with one
# integer global (42) and a main function that prints "Hello, world!".
set -euo pipefail
cd "$(dirname "$0")"
{
    # Header: magic 0B 1D, signature 2B 1A, 2 spare bytes, codeSize 28
    # (1C 00), 2 spare bytes, mainOffset 5 (05 00). Code offsets count from
    # the first byte after it.
    printf '\x0b\x1d\x2b\x1a\x00\x00\x1c\x00\x00\x00\x05\x00'
    # 0: integer global: tag 1A, then the value 42 in 4 little-endian bytes
    printf '\x1a\x2a\x00\x00\x00'
    # 5: main: argument marker 30; string literal 21 with length 13, the
    # text and a zero byte; call 2C of the built-in prints (51 31);
    # expression statement 2E; end of function 26 42
    printf '\x30\x21\x0dHello, world!\x00\x2c\x51\x31\x2e\x26\x42'
} > hello.slc
