#pragma once

class QLabel;

// Keeps the label's text where the window's lines start, on the left or on the right as the
// layout direction says, now and after every change of direction. A label otherwise places its
// text by the text's own direction, and a text no pack translates (the program's name, a Latin
// default) would stay on the left of a right-to-left window.
void alignWithWindowDirection(QLabel* label);
