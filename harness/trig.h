// Sine and cosine correctly rounded (the double nearest the true value), the same on every
// build, so that frames do not depend on the C library's last bit.
#pragma once

namespace harness {

// For every finite x the nearest double to sin(x) or cos(x); NaN for NaN and infinities.
double CorrectSin(double x);
double CorrectCos(double x);

namespace trig_detail {

// One stage of the evaluation: sin(x) (cosine false) or cos(x) of a finite x, worked with
// `limbs` 32-bit words of fraction (2, 4, 8 or 16). Writes the best estimate to *result and
// returns whether it is proved to be the nearest double. CorrectSin and CorrectCos try the
// stages in turn; tests check each stage on its own.
bool TryCorrectSinCos(double x, bool cosine, int limbs, double* result);

}  // namespace trig_detail
}  // namespace harness
