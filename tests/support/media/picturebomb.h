#pragma once

#include <QByteArray>

// A valid PNG of width x height black pixels (one bit each) whose compressed zeros take a tiny
// fraction of what a decoder needs for the picture: 16000 x 16000 is some 32 KiB on disk and
// in the body, yet a decoder that takes it makes a picture of 256 million pixels.
QByteArray pictureBombPng(int width, int height);
